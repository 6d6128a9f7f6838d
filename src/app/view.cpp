/*
 * Reads an interface file back and prints it as records, as CSV rows or as a bare list of faults.
 * RunView parses the arguments, settles the file type and only then opens the file, so a bad
 * command line never touches it. Its loop then pulls one record at a time through a RecordReader
 * into a single reused RecordRead and prints it before the next is read. The faults counted on the
 * way decide the exit code in every mode.
 */
#include "app/view.h"

#include <fstream>

#include "base/text.h"
#include "export/record_reader.h"
#include "files/file_types.h"

namespace sstkez {

namespace {

std::string TypeCodes() {
  std::string codes;
  for (const FileType* type : FileTypes())
    codes += (codes.empty() ? "" : ", ") + std::string(type->code);
  return codes;
}

// The type from the options, else from the file's name; null with `error`
// set when neither tells.
const FileType* TypeOf(const ViewOptions& options, std::string& error) {
  if (!options.type.empty()) {
    const FileType* type = FileTypeNamed(options.type);
    if (type == nullptr) {
      error = Format("Dateityp '%s' unbekannt (%s)", options.type.c_str(), TypeCodes().c_str());
    }
    return type;
  }
  const auto types = FileTypesOfFileName(options.file);
  // Exactly one candidate settles the type. No match and several matches both fall through to the
  // error, as picking one of several could read the file with the wrong layout.
  if (types.size() == 1) return types.front();
  error =
      Format("Dateityp von '%s' am Namen nicht erkennbar: bitte als zweites Argument angeben (%s)",
             options.file.c_str(), TypeCodes().c_str());
  return nullptr;
}

std::string CsvCell(std::string_view value) {
  // For a value of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the cell
  // comes out empty.
  std::string cell(value.substr(0, value.find_last_not_of(' ') + 1));
  if (cell.find_first_of(";\"") == std::string::npos) return cell;
  std::string quoted = "\"";
  // Inner quotes are doubled: a;"b becomes "a;""b".
  for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void PrintRecord(std::ostream& out, const FileType& type, const RecordRead& record,
                 const std::function<std::string(std::string_view)>& show) {
  out << "Satz " << record.number << "\n";
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const FieldPlace place = PlaceOfField(type.layout, i);
    const std::string& value = record.fields[i];
    const std::string name(type.layout[i].name);
    // Trailing blanks are cut before printing and the brackets mark where the value ends: "AB  "
    // appears as [AB], a blank field as [].
    out << Format("  %3zu %-22s %4zu-%-4zu [", i + 1, name.c_str(), place.from, place.to)
        << show(value.substr(0, value.find_last_not_of(' ') + 1)) << "]\n";
  }
  for (const RecordFault& fault : record.faults) {
    out << "  Fehler: " << show(DescribeFault(fault)) << "\n";
  }
}

}  // namespace

std::string ViewUsage() {
  return "usage: sstkez-view [--check | --csv] <file> [<file type>]\n"
         "File types: " +
         TypeCodes() +
         " (without one, from the file's name).\n"
         "  --check  print only the faults; exit 0 when there are none, 1 when there are\n"
         "  --csv    one row per record, the field names as header\n";
}

std::optional<ViewOptions> ParseViewArgs(const std::vector<std::string>& args, std::string& error) {
  ViewOptions options;
  std::vector<std::string> operands;
  bool modeSet = false;
  for (const std::string& arg : args) {
    if (arg == "--check" || arg == "--csv") {
      // One mode per call: a second mode option is refused even when it repeats the first.
      if (modeSet) {
        error = "--check und --csv schliessen einander aus";
        return std::nullopt;
      }
      options.mode = arg == "--check" ? ViewMode::kCheck : ViewMode::kCsv;
      modeSet = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      // A lone "-" does not get here; it counts as an operand.
      error = Format("unbekannte Option '%s'", arg.c_str());
      return std::nullopt;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty() || operands.size() > 2) {
    error = "eine Datei und hoechstens ein Dateityp erwartet";
    return std::nullopt;
  }
  options.file = operands[0];
  if (operands.size() == 2) options.type = operands[1];
  return options;
}

int RunView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<std::string(std::string_view)>& show) {
  std::string error;
  const auto options = ParseViewArgs(args, error);
  if (!options) {
    err << "sstkez-view: " << error << "\n" << ViewUsage();
    return kViewUsage;
  }
  const FileType* type = TypeOf(*options, error);
  if (type == nullptr) {
    err << "sstkez-view: " << show(error) << "\n";
    return kViewUsage;
  }
  // Binary, because text mode on Windows would turn CR LF into LF before the reader sees it.
  std::ifstream in(options->file, std::ios::binary);
  if (!in) {
    err << "sstkez-view: "
        << show(Format("Datei '%s' kann nicht gelesen werden", options->file.c_str())) << "\n";
    return kViewUsage;
  }

  const std::string fileName = show(options->file);
  if (options->mode == ViewMode::kRecords) {
    out << Format("Datei %s, Dateityp %s, Satzlaenge %zu und CR LF\n", fileName.c_str(), type->code,
                  RecordLength(type->layout));
  } else if (options->mode == ViewMode::kCsv) {
    out << "Satz";
    for (const FieldSpec& field : type->layout) out << ';' << CsvCell(field.name);
    out << "\r\n";
  }
  RecordReader reader(in, type->layout);
  RecordRead record;
  std::size_t records = 0;
  std::size_t faults = 0;
  while (reader.Next(record)) {
    ++records;
    faults += record.faults.size();
    switch (options->mode) {
      case ViewMode::kRecords:
        PrintRecord(out, *type, record, show);
        break;
      case ViewMode::kCheck:
        for (const RecordFault& fault : record.faults) {
          out << fileName << ": " << show(DescribeFault(fault)) << "\n";
        }
        break;
      case ViewMode::kCsv:
        out << record.number;
        for (const std::string& value : record.fields) out << ';' << CsvCell(value);
        out << "\r\n";
        for (const RecordFault& fault : record.faults) {
          err << fileName << ": " << show(DescribeFault(fault)) << "\n";
        }
        break;
    }
  }
  // The loop also ends when the stream breaks. Without this test a file read only in part could
  // pass as free of faults; the records printed so far stay in the output.
  if (in.bad()) {
    err << "sstkez-view: " << show(Format("Lesefehler in '%s'", options->file.c_str())) << "\n";
    return kViewUsage;
  }
  if (options->mode == ViewMode::kRecords) {
    out << Format("%zu Saetze, %zu Fehler\n", records, faults);
  }
  // Records with 0, 2 and 1 faults add up to 3, which gives kViewFaults.
  return faults == 0 ? kViewNoFault : kViewFaults;
}

}  // namespace sstkez
