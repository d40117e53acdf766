/* Showing, redrawing, zooming, turning, masking, dumping and deleting views again and again leaves
   the X server holding no more pixmaps of this client, and the process no more descriptors, than
   after the first rounds. The server is asked through its resource extension. Exits 0 when both
   counts stayed flat. */
#include <X11/Xlibint.h>
#include <X11/extensions/XResproto.h>
#include <stdio.h>
#include <tcl.h>
#include <tk.h>

/* The pixmaps the server holds for the client that owns xid, -1 when it cannot tell. */
/* GetReq expects the connection under the name dpy. */
static int serverPixmaps(Display* dpy, XID xid) {
  int major = 0, event = 0, error = 0;
  /* The server assigns the extension's opcode at run time, so it is asked for here and put into
     the request below. */
  if (!XQueryExtension(dpy, XRES_NAME, &major, &event, &error)) return -1;
  const Atom pixmapType = XInternAtom(dpy, "PIXMAP", False);
  /* Makes the server work through all requests sent so far, so that pixmaps already freed are no
     longer counted. */
  XSync(dpy, False);
  /* The request is built by hand in the connection's buffer, so other threads are kept out until
     the reply is read. Calls that do their own round trip, such as XInternAtom, come before the
     lock. */
  LockDisplay(dpy);
  xXResQueryClientResourcesReq* request;
  GetReq(XResQueryClientResources, request);
  request->reqType = (CARD8)major;
  request->XResReqType = X_XResQueryClientResources;
  request->xid = (CARD32)xid;
  xXResQueryClientResourcesReply reply;
  int count = -1;
  /* xFalse keeps the data behind the fixed reply for the loop to read. Without a reply count stays
     -1; with one it starts at 0, the right answer when no pixmap type is listed. */
  if (_XReply(dpy, (xReply*)&reply, 0, xFalse)) {
    count = 0;
    for (CARD32 i = 0; i < reply.num_types; ++i) {
      CARD32 pair[2];
      /* Each pair is a resource type and its count. All of them have to be read even after the
         match, since leftover bytes would be taken for the start of the next reply. */
      _XRead(dpy, (char*)pair, sizeof pair);
      if (pair[0] == pixmapType) count = (int)pair[1];
    }
  }
  UnlockDisplay(dpy);
  SyncHandle();
  return count;
}

static int pixmapsCmd(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  (void)data, (void)objc, (void)objv;
  Tk_Window main = Tk_MainWindow(interp);
  /* Tk creates windows late, and before that there is no window id. Any id this client owns will
     do to name it to the server. */
  Tk_MakeWindowExist(main);
  Tcl_SetObjResult(interp, Tcl_NewIntObj(serverPixmaps(Tk_Display(main), Tk_WindowId(main))));
  return TCL_OK;
}

/* Three rounds first let lasting allocations settle, then 40 more must leave both counts
   unchanged. The update calls inside a round matter: redrawing waits for idle time, and without
   them several changes would merge into one redraw. Listing the descriptors opens one itself, but
   it does so in both counts. A difference, or a first count of -1, writes a log and ends the
   process with 3. */
static const char* const kScript =
    "lappend auto_path $env(VORN_PKG_DIR)\n"
    "package require Vorn\n"
    "wm withdraw .\n"
    "set f [file join [lindex $argv 0] pixmaps.ppm]\n"
    "set out [open $f wb]\n"
    "puts -nonewline $out \"P6\\n40 30\\n255\\n\"\n"
    "for {set i 0} {$i < 1200} {incr i} { puts -nonewline $out [binary format c3 [list $i [expr {$i / 5}] "
    "77]] }\n"
    "close $out\n"
    "proc round {} {\n"
    "    set tag [rimage open $::f]\n"
    "    image create gimg g -file $tag -comb 1/2/3\n"
    "    toplevel .t\n"
    "    pack [label .t.l -image g] [label .t.m -image g]\n"
    "    update\n"
    "    g configure -mx 3 -my 2\n"
    "    update\n"
    "    g configure -rotate 1 -mx 0.5 -my 0.5\n"
    "    update\n"
    "    g configure -rotate 0 -tile 1 -mx 1 -my 1\n"
    "    g mask frame rc {2 2 20 20}\n"
    "    g mask clip pl {0 0 30 5 10 25}\n"
    "    g mask on 1\n"
    "    g update\n"
    "    update\n"
    "    g capture clipboard\n"
    "    g mask delete all\n"
    "    image create gimg h\n"
    "    h copy g 10 10 2 2 1\n"
    "    update\n"
    "    image delete h\n"
    "    g dump [file join [lindex $::argv 0] round.bmp] DIB 24 1\n"
    "    destroy .t\n"
    "    image delete g\n"
    "    rimage close $tag\n"
    "    update\n"
    "}\n"
    "for {set i 0} {$i < 3} {incr i} round\n"
    "set first [serverPixmaps]\n"
    "set fdFirst [llength [glob -directory /proc/self/fd *]]\n"
    "for {set i 0} {$i < 40} {incr i} round\n"
    "set last [serverPixmaps]\n"
    "set fdLast [llength [glob -directory /proc/self/fd *]]\n"
    "if {$first < 0 || $last != $first || $fdLast != $fdFirst} {\n"
    "    set log [open [file join [lindex $argv 0] pixmaps.log] w]\n"
    "    puts $log \"pixmaps after 3 rounds: $first, after 43: $last; descriptors $fdFirst, $fdLast\"\n"
    "    close $log\n"
    "    exit 3\n"
    "}\n"
    "exit 0\n";

int main(int argc, char** argv) {
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tcl_SetVar(interp, "argv", argc > 1 ? argv[1] : ".", TCL_GLOBAL_ONLY);
  Tcl_CreateObjCommand(interp, "serverPixmaps", pixmapsCmd, NULL, NULL);
  /* The script ends the process through its own exit, so coming back here normally means an error,
     reported as 2. */
  if (Tcl_Eval(interp, kScript) != TCL_OK) {
    fprintf(stderr, "%s\n", Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY));
    return 2;
  }
  return 0;
}
