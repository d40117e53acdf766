// The interactive ground-control-point calculator of calc geocalc: commands typed on the package
// console edit, select, fit, save and predict control points. Every answer is read through the
// console input path; the end of the input ends the calculator as quit does.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "core/text.h"
#include "geometry/gcp.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Runs a prompt loop that reads a line, cuts it into lower-case words and calls the handler whose
// name matches the first word. The handlers share one GeoCalc record, which holds the points, the
// current fit, the list position and the running flag. Points are added or loaded, narrowed with
// select, fitted with calculate, and then savef and grid use that fit. Wrong input is answered
// with a message and the loop goes on; it ends when quit clears running or when any prompt meets
// the end of the input.
constexpr const char* kMessages[] = {"Unknown command",        "Need more control point",
                                     "Need more parameter(s)", "Too many parameters",
                                     "Invalid parameter(s)",   "Can not find",
                                     "Invalid input"};
// The values index kMessages, so both lists must keep the same order.
enum Message { kUnknown, kNeedPoints, kNeedMore, kTooMany, kInvalid, kNotFound, kInvalidInput };

void say(Message m) {
  print("%s", kMessages[m]);
}

// The end of the console's input, reached by any prompt; it ends the calculator.
struct EndOfInput {};

// The interpreter of the running calculator, whose gimgHome holds the help file.
Tcl_Interp* calculatorInterp = nullptr;

// The exception leaves a handler from any depth of prompting and is caught in runGeoCalcConsole.
std::string readLine() {
  std::optional<std::string> line = readConsoleLine();
  if (!line) throw EndOfInput();
  return *line;
}

// Asks until the line holds the numbers the pattern wants; an empty line answers none when
// allowed (update keeps the old values then).
template <class... T>
bool ask(const std::string& prompt, const char* pattern, bool emptyKeeps, T*... values) {
  for (;;) {
    print("%s", prompt.c_str());
    const std::string line = readLine();
    // Only callers that pass emptyKeeps can get false back; the others may ignore the return
    // value.
    if (emptyKeeps && line.find_first_not_of(" \t") == std::string::npos) return false;
    // The pattern must hold exactly as many conversions as there are pointers, since the count of
    // both is compared.
    if (std::sscanf(line.c_str(), pattern, values...) == static_cast<int>(sizeof...(T))) return true;
    print("Invalid input!");
  }
}

// Accepts a word that merely starts with a number, so "12abc" gives 12; false means no number was
// found at all.
bool parseNumber(const char* word, double* value) {
  char* end = nullptr;
  *value = std::strtod(word, &end);
  return end != word;
}

// Closes the gap by moving the tail down: with five points, removing 1 to 2 moves points 3 and 4
// to 1 and 2 and leaves three. Callers pass a range that lies within the count.
void removeAt(GeoCalc& g, int first, int last) {  // 0-based, inclusive
  const int n = last - first + 1;
  std::copy(g.points + last + 1, g.points + g.count, g.points + first);
  g.count -= n;
  // Keeps the place where list resumes inside the shortened array, or at 0 when it is empty.
  if (g.listPosition >= g.count) g.listPosition = std::max(g.count - 1, 0);
}

// Repeats until an ID of 0 or less, or until the record is full. A point is stored only after both
// pairs are read, so input that ends halfway adds nothing.
void add(GeoCalc& g, int, char**) {
  while (g.count < GEOCALC_MAX_POINTS) {
    int id = 0;
    ask("\nID Number (ID# <= 0 for quit) ? ", "%d", false, &id);
    if (id <= 0) return;
    // The point starts unselected, unlike a loaded one, so a fit ignores it until "select all",
    // and calculate replaces its (X2, Y2) with the prediction.
    ControlPoint p{};
    p.id = id;
    ask("\n(X1,Y1)? ", "%lf %lf", false, &p.x1, &p.y1);
    ask("\n(X2,Y2)? ", "%lf %lf", false, &p.x2, &p.y2);
    g.points[g.count++] = p;
  }
  print("Buffer overflow");
}

void calculate(GeoCalc& g, int, char**) {
  print("\nEnter the maximum power (it must be >=0) of the polynomial: ");
  int power = 0;
  // A line without a number leaves the power at 0, which is a valid degree.
  std::sscanf(readLine().c_str(), "%d", &power);
  if (power < 0) {
    print("\nThe power of the polynorm must be >= 0\n");
    return;
  }
  if (!fitControlPoints(g, power)) return;
  // These are the raw coefficients, relative to the means; unlike geoCalcGetX and geoCalcGetY, the
  // constant has no output mean added.
  print("\n\nCoeficients of Y2:\n");
  for (int k = 0; k < g.nTerms; ++k) print(" %15.7E", g.rowCoef[k]);
  print("\n\nCoeficients of X2:\n");
  for (int k = 0; k < g.nTerms; ++k) print(" %15.7E", g.colCoef[k]);
  for (int i = 0; i < g.count; ++i) {
    ControlPoint& p = g.points[i];
    if (p.selected) continue;
    predictPoint(g, p.x1, p.y1, &p.x2, &p.y2);  // users predict positions this way
    // The position now is the prediction itself, so the residuals computed against the old one no
    // longer apply.
    p.dx = p.dy = 0;
  }
  print("\n\nMean Sqare Roots:\n");
  print("\nMSRI=%6.3f  MSRJ=%6.3f  MSR=%6.3f", g.msri, g.msrj, g.msr);
}

void del(GeoCalc& g, int n, char** w) {
  if (n < 2) return say(kNeedMore);
  if (std::strcmp(w[1], "all") == 0) {
    if (n > 2) return say(kTooMany);
    g.count = g.listPosition = 0;
    return;
  }
  if (std::strcmp(w[1], "id") == 0) {
    if (n < 3) return say(kNeedMore);
    // IDs are handled one by one, so those before an invalid word are already deleted when the
    // message appears.
    for (int k = 2; k < n; ++k) {
      double id = 0;
      if (!parseNumber(w[k], &id)) return say(kInvalid);
      // Going backwards lets removeAt shift the tail without a point being skipped, and every
      // point with a repeated ID is removed.
      for (int i = g.count - 1; i >= 0; --i) {
        if (g.points[i].id == static_cast<int>(id)) removeAt(g, i, i);
      }
    }
    return;
  }
  if (std::strcmp(w[1], "record") == 0 || std::strcmp(w[1], "records") == 0) {
    // Record numbers are 1-based and only the end may pass the count: with ten points, "delete
    // record 8 20" calls removeAt with 7 and 9 and removes three.
    double a = 0, b = 0;
    if (n != 4 || !parseNumber(w[2], &a) || !parseNumber(w[3], &b) || a < 1 || b < a || a > g.count) {
      return say(kInvalid);
    }
    removeAt(g, static_cast<int>(a) - 1, std::min(static_cast<int>(b), g.count) - 1);
    return;
  }
  say(kInvalid);
}

// The label in old also chooses which pair the prompt asks for. keptEcho is a print format for two
// doubles, used when an empty line keeps the pair.
void askPair(const char* old, double* a, double* b, const char* keptEcho) {
  if (!ask(
          format("%s %12.3f %12.3f.  New %s ? ", old, *a, *b, std::strstr(old, "X1") ? "(X1 Y1)" : "(X2 Y2)"),
          "%lf %lf", true, a, b)) {
    print(keptEcho, *a, *b);
  }
}

void updatePoint(ControlPoint& p, bool withId, const char* echo1) {
  if (withId) ask(format("\nOld ID # is %3d.  New ID # ? ", p.id), "%d", true, &p.id);
  askPair("\nOld (X1 Y1)", &p.x1, &p.y1, echo1);
  askPair("\nOld (X2 Y2)", &p.x2, &p.y2, "\n            %12.3f %12.3f");
}

// "record" names one point by its 1-based number and lets its ID be changed too. "id" goes through
// every point with that ID and asks for the coordinates alone.
void update(GeoCalc& g, int n, char** w) {
  if (n < 3) return say(kNeedMore);
  if (n > 3) return say(kTooMany);
  double value = 0;
  const bool byRecord = std::strcmp(w[1], "record") == 0;
  if ((!byRecord && std::strcmp(w[1], "id") != 0) || !parseNumber(w[2], &value)) return say(kInvalid);
  const int k = static_cast<int>(value);
  if (byRecord) {
    if (g.count == 0) return void(print("\nNo records in RAM"));
    if (k < 1 || k > g.count) return void(print("Maximum record # is %4d\nMinmum record # is 1", g.count));
    updatePoint(g.points[k - 1], true, "\n           %12.3f %12.3f");
    return;
  }
  bool found = false;
  for (int i = 0; i < g.count; ++i) {
    if (g.points[i].id != k) continue;
    found = true;
    updatePoint(g.points[i], false, "\n            %12.3f %12.3f\n");
  }
  if (!found) say(kNotFound);
}

void listHeader() {
  print("\n No  ID       X1           Y1     ");
  print("      X2           Y2         DX       DY");
  print("\n__________________________________");
  print("___________________________________________\n");
}

void list(GeoCalc& g, int n, char** w) {
  if (n > 3) return say(kTooMany);
  if (g.count == 0) return void(print("No loaded records"));
  // Without numbers, a page of 20 records starts at the position the previous list left.
  int first = g.listPosition, last = first + 19;
  if (n >= 2) {
    double a = 0, b = 0;
    if (!parseNumber(w[1], &a) || (n == 3 && !parseNumber(w[2], &b))) return say(kInvalid);
    if (a < 1) return void(print("\nRecord # must be greater than zero."));
    first = static_cast<int>(a) - 1;
    // One number lists 20 records from there, two list a range: "list 5" covers records 5 to 24
    // and "list 5 8" covers 5 to 8.
    last = n == 3 ? static_cast<int>(b) - 1 : first + 19;
  }
  last = std::min(last, g.count - 1);
  int shown = 0;
  for (int i = first; i <= last; ++i) {
    const ControlPoint& p = g.points[i];
    if (!p.selected) continue;
    // Unselected points are skipped and not counted, so a page is 20 printed rows. The question
    // can only come up for a range of more than 20 records.
    if (shown > 0 && shown % 20 == 0 && !confirm("\nMore (Y/N)? ")) break;
    if (shown % 20 == 0) listHeader();
    print("\n%3d %4d %12.3f %12.3f %12.3f %12.3f %8.4f %8.4f", i + 1, p.id, p.x1, p.y1, p.x2, p.y2, p.dx,
          p.dy);
    ++shown;
  }
  // Stores the last index of the range, so a following plain list begins with that same record. An
  // empty range can put last at -1, hence the lower limit.
  g.listPosition = std::max(last, 0);
}

void load(GeoCalc& g, int n, char** w) {
  if (n < 3) return say(kNeedMore);
  if (n > 3) return say(kTooMany);
  const bool over = std::strcmp(w[1], "over") == 0;
  if (!over && std::strcmp(w[1], "append") != 0) return say(kInvalid);
  // Open first: a mistyped name must not lose the points held.
  std::ifstream in(w[2]);
  if (!in) {
    print("Error in fopen.\n%s: %s\n", w[2], std::strerror(errno));
    return;
  }
  // Only "over" drops the points held; "append" adds behind them.
  if (over) g.count = g.listPosition = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    if (g.count >= GEOCALC_MAX_POINTS) {
      print("Buffer overflow");
      return;
    }
    print("%s\n", line.c_str());
    // A file line has five values and no selection flag, unlike the text geoCalcAddRec takes, so
    // each loaded point is selected here. A line that does not parse, an empty one included, is
    // reported and skipped.
    ControlPoint p{};
    p.selected = 1;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &p.id, &p.x1, &p.y1, &p.x2, &p.y2) != 5) {
      print("Invalid record:\n%s", line.c_str());
      continue;
    }
    g.points[g.count++] = p;
  }
}

bool mayWrite(const char* kind, const char* path) {
  // A nonzero answer is taken as no such file, so writing goes ahead without a question.
  if (fileExist(path) != 0) return true;
  print("\n\a%s %s already exists. ", kind, path);
  return confirm("Over write it ?") == 1;
}

// Writes every point, selected or not, in the five columns that load reads. The selection and the
// residuals are not kept: after loading, all points are selected.
void saved(GeoCalc& g, int n, char** w) {
  if (n < 2) return void(print("File name missing"));
  if (n > 2) return say(kTooMany);
  if (g.count == 0) return void(print("No record to save"));
  if (!mayWrite("GCP file", w[1])) return;
  std::FILE* f = std::fopen(w[1], "w");
  if (f == nullptr) return void(print("Error in fopen\n%s: %s\n", w[1], std::strerror(errno)));
  bool ok = true;
  for (int i = 0; i < g.count && ok; ++i) {
    const ControlPoint& p = g.points[i];
    ok = std::fprintf(f, "%5d %12.3f %12.3f %12.3f %12.3f\n", p.id, p.x1, p.y1, p.x2, p.y2) > 0;
  }
  // Buffered output may reach the disk only on closing, so a write error can first show here.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) print("Error in fprintf\n%s: %s\n", w[1], std::strerror(errno));
}

void savef(GeoCalc& g, int n, char** w) {
  if (n < 2) return void(print("File name missing"));
  // nTerms is 0 until a fit has succeeded, which makes it the sign that there are coefficients to
  // save.
  if (g.nTerms == 0) return void(print("No function exist"));
  if (mayWrite("Parameter file", w[1])) geoCalcPutFunc(&g, w[1]);
}

// op is the position in kOperators of select; the default case is "=", an exact comparison.
bool compare(double a, int op, double b) {
  switch (op) {
    case 0:
      return a > b;
    case 1:
      return a >= b;
    case 2:
      return a < b;
    case 3:
      return a <= b;
    default:
      return a == b;
  }
}

// Narrows the current selection: points that fail the condition are dropped and none are added.
// "select x1 > 100" followed by "select x1 < 200" leaves those between; "select all" brings every
// point back.
void select(GeoCalc& g, int n, char** w) {
  if (n >= 2 && std::strcmp(w[1], "all") == 0) {
    if (n > 2) return say(kTooMany);
    for (int i = 0; i < g.count; ++i) g.points[i].selected = 1;
    return;
  }
  if (n < 4) return say(kNeedMore);
  if (n > 4) return say(kTooMany);
  double value = 0;
  if (std::sscanf(w[3], "%lf", &value) != 1) return say(kInvalid);
  constexpr const char* kOperators[] = {">", ">=", "<", "<=", "="};
  const auto op = std::find_if(std::begin(kOperators), std::end(kOperators),
                               [&](const char* o) { return std::strcmp(o, w[2]) == 0; });
  if (op == std::end(kOperators)) return void(print("Invalid operator"));
  constexpr const char* kItems[] = {"id", "x1", "y1", "x2", "y2", "dx", "dy", "record"};
  const auto item = std::find_if(std::begin(kItems), std::end(kItems),
                                 [&](const char* i) { return std::strcmp(i, w[1]) == 0; });
  if (item == std::end(kItems)) return void(print("Invalid item"));
  const int which = static_cast<int>(item - std::begin(kItems));
  // ID and record number are whole, so the value is rounded first, with halves going away from
  // zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (which == 0 || which == 7) value = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  for (int i = 0; i < g.count; ++i) {
    ControlPoint& p = g.points[i];
    // The order must match kItems, because which indexes both.
    const double values[] = {double(p.id), p.x1, p.y1, p.x2, p.y2, p.dx, p.dy, double(i)};
    if (p.selected && !compare(values[which], static_cast<int>(op - std::begin(kOperators)), value))
      p.selected = 0;
  }
}

// With no blank in the line, find_first_of gives npos and the whole line is the word.
std::string lowerWord(const std::string& line) {
  const size_t end = line.find_first_of(" \n");
  std::string word = line.substr(0, end);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

void help(GeoCalc& g, int n, char** w) {
  if (n > 2) return void(print("\n%s", kMessages[kTooMany]));
  // Topics are marked in the help file by "@" and the name. The name is cut to 30 characters,
  // which with the mark gives the 31 compared below.
  const std::string topic = "@" + std::string(n == 2 ? w[1] : "help").substr(0, 30);
  const char* dir = std::getenv("HDOC");
  // HDOC is put directly before the file name, so it has to end with its own separator. When HDOC
  // is not set, the plain name is tried first and then the one under gimgHome.
  std::string path = (dir != nullptr ? std::string(dir) : std::string()) + g.helpName;
  std::ifstream in(path.substr(0, 127));
  if (!in && dir == nullptr) {
    const char* home = Tcl_GetVar(calculatorInterp, "gimgHome", TCL_GLOBAL_ONLY);
    if (home != nullptr) in.open(std::string(home) + "/" + g.helpName);
  }
  while (!in) {
    print("\nError in fopen\n%s: %s\n", path.c_str(), std::strerror(errno));
    if (!confirm("\a\nTry again")) return;
    print("\nEnter full path for the help file name: ");
    const std::string answer = readLine();
    const size_t begin = answer.find_first_not_of(" \t");
    path = begin == std::string::npos ? "" : answer.substr(begin, answer.find_first_of(" \t", begin) - begin);
    // The path typed in is kept in the record, so later help commands start from it.
    std::snprintf(g.helpName, sizeof g.helpName, "%s", path.c_str());
    in.clear();
    in.open(path);
  }
  std::string line;
  bool inside = false;
  std::string wanted = topic;
  for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Skips to the line whose first word is the topic, then prints up to "@end" or the end of the
  // file.
  while (std::getline(in, line)) {
    if (!inside) {
      inside = lowerWord(line).substr(0, 31) == wanted.substr(0, 31);
      continue;
    }
    if (lowerWord(line) == "@end") return;
    print("%s\n", line.c_str());
  }
  if (!inside) print("\nCan't find the entry of the help.\nPlease type HELP to get a list of command entry.");
}

// Turns the direction of the mapping round. The fit and residuals already held still describe the
// old direction until calculate is run again.
void exchange(GeoCalc& g, int, char**) {
  for (int i = 0; i < g.count; ++i) {
    std::swap(g.points[i].x1, g.points[i].x2);
    std::swap(g.points[i].y1, g.points[i].y2);
  }
}

constexpr const char* kGridFile = "gridgcp.txt";

void grid(GeoCalc& g, int, char**) {
  if (g.nTerms == 0) return void(print("No function exist"));
  print("\nEnter the rows and cols: ");
  int rows = 0, columns = 0;
  // At least two rows and columns are needed because the steps divide by one less than each count.
  if (std::sscanf(readLine().c_str(), "%d %d", &rows, &columns) != 2 || rows < 2 || columns < 2 ||
      g.count == 0) {
    return say(kInvalid);
  }
  double xmin = g.points[0].x1, xmax = xmin, ymin = g.points[0].y1, ymax = ymin;
  for (int i = 1; i < g.count; ++i) {
    xmin = std::min(xmin, g.points[i].x1), xmax = std::max(xmax, g.points[i].x1);
    ymin = std::min(ymin, g.points[i].y1), ymax = std::max(ymax, g.points[i].y1);
  }
  print("xmin: %13.3f xmax: %13.3f ymin: %13.3f ymax: %13.3f\n", xmin, xmax, ymin, ymax);
  // The grid includes both ends: X1 from 0 to 100 in 5 columns gives a step of 25. The extent
  // comes from all points, selected or not.
  const double xstep = (xmax - xmin) / (columns - 1), ystep = (ymax - ymin) / (rows - 1);
  // An existing grid file is replaced without the question that saved and savef ask.
  std::FILE* f = std::fopen(kGridFile, "w");
  if (f == nullptr) return void(print("%s: %s\n", kGridFile, std::strerror(errno)));
  long long number = 0;
  bool ok = true;
  for (int i = 0; i < rows && ok; ++i) {
    for (int j = 0; j < columns && ok; ++j) {
      double x2 = 0, y2 = 0;
      predictPoint(g, xmin + j * xstep, ymin + i * ystep, &x2, &y2);
      // Points are numbered from 1 along each row, with X1 running fastest, and each line holds
      // the predicted (X2, Y2).
      ok = std::fprintf(f, "%5lld %13.3f %13.3f\n", ++number, x2, y2) > 0;
    }
  }
  if (std::fclose(f) != 0) ok = false;
  if (!ok) print("%s: %s\n", kGridFile, std::strerror(errno));
}

void quit(GeoCalc& g, int, char**) {
  // The main loop sees this once the command has returned.
  g.running = 0;
}

// run receives all words of the line with the command itself as the first, so a count of 2 means
// one parameter.
struct Command {
  const char* word;
  void (*run)(GeoCalc&, int, char**);
};
constexpr Command kCommands[] = {
    {"add", add},   {"calculate", calculate}, {"delete", del},  {"update", update}, {"list", list},
    {"load", load}, {"saved", saved},         {"savef", savef}, {"select", select}, {"quit", quit},
    {"help", help}, {"exchange", exchange},   {"grid", grid}};

// Lower-cases the line into `lowered` and cuts it into words at commas, blanks and line ends.
int parseLine(GeoCalc& g) {
  // Works on a copy, as strtok writes nulls into its text; g.words points into that copy and is
  // valid until the next line is parsed. "Delete ID 3,4" gives the four words delete, id, 3 and 4.
  // File names are lower-cased as well, and words after the 24th are ignored.
  std::snprintf(g.lowered, sizeof g.lowered, "%s", g.line);
  for (char* c = g.lowered; *c != '\0'; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  int n = 0;
  for (char* word = std::strtok(g.lowered, ", \n"); word != nullptr && n < 24;
       word = std::strtok(nullptr, ", \n")) {
    g.words[n++] = word;
  }
  return n;
}

void runCommand(GeoCalc& g) {
  // A line of only commas and blanks has no words and is passed over silently.
  if (g.wordCount == 0) return;
  for (const Command& command : kCommands) {
    if (std::strcmp(command.word, g.words[0]) == 0) return command.run(g, g.wordCount, g.words);
  }
  say(kUnknown);
}

}  // namespace

int runGeoCalcConsole(Tcl_Interp* interp) {
  auto* record = static_cast<GeoCalc*>(tclAlloc(sizeof(GeoCalc)));
  if (record == nullptr) throw std::bad_alloc();
  // Zeroing comes before geoCalcInit, which sets only part of the record. The holder frees the
  // arrays and the record on every way out, so work not saved ends with the session.
  const std::unique_ptr<GeoCalc, void (*)(GeoCalc*)> hold(
      geoCalcInit(static_cast<GeoCalc*>(std::memset(record, 0, sizeof(GeoCalc)))), [](GeoCalc* g) {
        geoCalcFree(g);
        tclFree(g);
      });
  GeoCalc& g = *record;
  calculatorInterp = interp;
  try {
    // geoCalcInit set running to 1, so the first prompt always appears.
    while (g.running == 1) {
      print("\nCML> ");
      const std::string line = readLine();
      if (line.empty()) continue;
      std::snprintf(g.line, sizeof g.line, "%s", line.c_str());
      g.lineLength = static_cast<int>(std::strlen(g.line));
      g.wordCount = parseLine(g);
      runCommand(g);
    }
  } catch (const EndOfInput&) {  // the input ended: so does the session, as after "quit"
  }
  // Whatever the commands left as a result is cleared; the session answers through the console
  // alone.
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn
