# Joins the Tcl files PARTS, in order, into the script library OUT.
string(REPLACE "|" ";" PARTS "${PARTS}")
file(WRITE ${OUT} "")
foreach(part ${PARTS})
  file(READ ${part} text)
  file(APPEND ${OUT} "${text}\n")
endforeach()
