/*
 * Writes an evaluation's results as text in two forms. The first is a full report that replaces a
 * file through orvoReplacingFile, so the old file is kept unless writing and commit succeed. The
 * second is a one-line brief appended to a file, with the column header written only when that
 * file was empty. The report runs in a fixed order: parameters, quality, sequence errors, then the
 * ID maps as dense tables, as a list of met pairs, or not at all, and finally the per-frame
 * errors. The map writers walk id_map.entries forward with cursors and read fsum_map in the same
 * order, relying on both maps holding the same pairs in row-major order.
 */
#include "eval/orvo_events_eval_report.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/orvo_files.h"
#include "base/orvo_require.h"
#include "eval/orvo_id_stats.h"
#include "eval/orvo_report_text.h"

namespace {

const char kRule[] = "-----------------------------------------------------\n";
// The closing rule adds a blank line after each section.
const char kClosingRule[] = "-----------------------------------------------------\n\n";

// Reals are printed from their 32-bit values widened to double.
double real(float value) { return static_cast<double>(value); }

void write_parameters(orvoReportText& out, const orvoEventsEval* EE, const std::string& name) {
  out.text(kRule);
  out.text("--- Evaluation parameters                         ---\n");
  out.text(kRule);
  // "%s" prints up to the first zero byte.
  out.text("---  sequence name:       ");
  out.text(name.c_str());
  out.text("\n---  coverage threshold:  ");
  out.fixed(real(EE->coverage_threshold), 6, 12);
  out.text("            ---\n---  occlusion threshold: ");
  out.fixed(real(EE->occlusion_threshold), 6, 12);
  out.text("            ---\n");
  out.text(kClosingRule);
}

// gt_fmeasure is indexed by id_map column, so it must have at least gt_count entries.
void write_quality(orvoReportText& out, const orvoEventsEval* EE) {
  out.text(kRule);
  out.text("---  Quality of tracking                          ---\n");
  out.text(kRule);
  out.text("---  F-measure : ");
  out.fixed(real(EE->fmeasure), 6);
  out.text("\n");
  for (uint32_t j = 0; j < EE->id_map.gt_count(); ++j) {
    out.text("---  F-measure (");
    out.integer(EE->id_map.gt_ids[j], 3);
    out.text("): ");
    out.fixed(real(EE->gt_fmeasure[j]), 6);
    out.text("\n");
  }
  out.text(kClosingRule);
}

// Each error prints its per-frame mean, then its sequence total. TP and OP have only a mean.
void write_sequence_errors(orvoReportText& out, const orvoEventsEval* EE) {
  out.text(kRule);
  out.text("---  Identification errors (");
  out.integer(EE->frame_count(), 5);
  out.text(" frames)         ---\n");
  out.text(kRule);
  const struct {
    const char* label;
    float bar;
    int32_t total;
  } errors[] = {{"FN:  ", EE->fnbar, EE->fn},  {"FP:  ", EE->fpbar, EE->fp}, {"MT:  ", EE->mtbar, EE->mt},
                {"MO:  ", EE->mobar, EE->mo},  {"CD:  ", EE->cdbar, EE->cd}, {"FIT: ", EE->fitbar, EE->fit},
                {"FIO: ", EE->fiobar, EE->fio}};
  for (const auto& error : errors) {
    out.text("---  ");
    out.text(error.label);
    out.fixed(real(error.bar), 6);
    out.text(" | ");
    out.integer(error.total);
    out.text("\n");
  }
  out.text("---  TP:  ");
  out.fixed(real(EE->tpbar), 6);
  out.text("\n---  OP:  ");
  out.fixed(real(EE->opbar), 6);
  out.text("\n");
  out.text(kClosingRule);
}

// Leaves the line of GT IDs open; each row writer starts with a line break.
void write_table_head(orvoReportText& out, const char* title, const orvoIdMatrix& map) {
  out.text(kRule);
  out.text(title);
  out.text(kRule);
  out.text("          object IDs\n");
  out.text(kRule);
  out.text("E\t|\t\tGT\n\t|\t");
  for (int32_t id : map.gt_ids) {
    out.integer(id, 3);
    out.text("\t");
  }
}

// The text of a table cell, "\t" and the number, as printed for `value`.
std::string cell_text(double value, int precision, int width) {
  // Only as many characters as orvo_format_fixed reports are appended. The text is built once, so
  // runs of zero cells can be repeated without formatting each one.
  char digits[kOrvoNumberChars];
  std::string text("\t");
  text.append(digits, orvo_format_fixed(digits, value, precision, width));
  return text;
}

// One dense row of a map: the stored cells of row `row` (from *cursor on)
// where they are, the text of 0 in between, `cell(entry)` giving each stored
// cell's value. Cells out of order or outside the table are passed over.
template <class Cell>
void write_dense_row(orvoReportText& out, const orvoIdMatrix& map, size_t* cursor, uint32_t row,
                     const std::string& zero, int precision, int width, const Cell& cell) {
  const orvoSmallVector<orvoMatrixCell>& entries = map.entries;
  // The cursor is shared by all rows of a table. Because rows are visited in ascending order, it
  // only moves forward, and each stored cell is read once per table.
  size_t& p = *cursor;
  while (p < entries.size() && entries[p].row < row) ++p;
  uint32_t col = 0;
  for (; p < entries.size() && entries[p].row == row; ++p) {
    const orvoMatrixCell& entry = entries[p];
    // Skipping columns behind `col` or beyond the table prints each column at most once. It also
    // keeps col at or below gt_count, so the subtraction at the end cannot wrap. For example, with
    // 4 columns and stored cells in columns 1 and 3, the row prints zero, cell, zero, cell, then
    // no trailing zeros.
    if (entry.col < col || entry.col >= map.gt_count()) continue;
    out.repeat(zero, entry.col - col);
    out.text("\t");
    out.fixed(real(cell(entry)), precision, width);
    col = entry.col + 1;
  }
  out.repeat(zero, map.gt_count() - col);
}

void write_row_label(orvoReportText& out, int32_t id) {
  out.text("\n");
  out.integer(id, 3);
  out.text("\t| ");
}

void write_identification_map(orvoReportText& out, const orvoEventsEval* EE) {
  const orvoIdMatrix& map = EE->id_map;
  write_table_head(out, "--- Identification map                            ---\n", map);
  out.text("TP\n-----------------------------------------------------");
  // Zero cells use the same precision and width as stored counts, so the columns line up.
  const std::string zero = cell_text(0.0, 0, 3);
  size_t cursor = 0;
  for (uint32_t i = 0; i < map.e_count(); ++i) {
    write_row_label(out, map.e_ids[i]);
    write_dense_row(out, map, &cursor, i, zero, 0, 3,
                    [](const orvoMatrixCell& entry) { return entry.value; });
    out.text("\t");
    // Tracker purity ends each row; e_purity must be sized to the rows.
    out.fixed(real(EE->e_purity[i]), 4, 6);
  }
  out.text("\nOP\t| ");
  for (uint32_t j = 0; j < map.gt_count(); ++j) {
    out.text("\t");
    out.fixed(real(EE->gt_purity[j]), 4, 6);
  }
  out.text("\n-----------------------------------------------------\n\n");
}

// Reads fsum_map along the cells of id_map, which are visited in order.
class SumCursor {
 public:
  // Holds a reference to fsum_map's cells, so it must not outlive the context.
  explicit SumCursor(const orvoIdMatrix& sums) : sums_(sums.entries) {}
  // Only moves forward, so calls must come in non-decreasing (row, col) order. A cell passed over
  // earlier would read as 0.
  float at(uint32_t row, uint32_t col) {
    while (p_ < sums_.size() && (sums_[p_].row < row || (sums_[p_].row == row && sums_[p_].col < col))) ++p_;
    return p_ < sums_.size() && sums_[p_].row == row && sums_[p_].col == col ? sums_[p_].value : 0.0f;
  }

 private:
  const orvoSmallVector<orvoMatrixCell>& sums_;
  size_t p_ = 0;
};

void write_mean_fmeasure(orvoReportText& out, const orvoEventsEval* EE) {
  const orvoIdMatrix& map = EE->id_map;
  write_table_head(out, "---     F-measure - mean                          ---\n", map);
  out.text("\n-----------------------------------------------------");
  const std::string zero = cell_text(0.0, 4, 3);
  SumCursor sums(EE->fsum_map);
  size_t cursor = 0;
  for (uint32_t i = 0; i < map.e_count(); ++i) {
    write_row_label(out, map.e_ids[i]);
    write_dense_row(out, map, &cursor, i, zero, 4, 3, [&](const orvoMatrixCell& entry) {
      // The mean is the F-measure sum over the covering count of the same pair. Pairs that never
      // met print the zero text.
      return orvo_eval_mean_fmeasure(sums.at(entry.row, entry.col), entry.value);
    });
  }
  out.text("\n-----------------------------------------------------\n\n");
}

// "\nID; value" for each ID.
void write_id_values(orvoReportText& out, const orvoSmallVector<int32_t>& ids,
                     const std::vector<float>& values) {
  // Stops at the shorter list, so a values vector that is too short drops IDs instead of reading
  // past its end.
  for (size_t n = 0; n < ids.size() && n < values.size(); ++n) {
    out.text("\n");
    out.integer(ids[n]);
    out.text("; ");
    out.fixed(real(values[n]), 4);
  }
}

// One line per pair that met, then the purity of every tracker and object.
void write_pairs(orvoReportText& out, const orvoEventsEval* EE) {
  const orvoIdMatrix& map = EE->id_map;
  out.text(kRule);
  out.text("--- Identification map, pairs that met            ---\n");
  out.text(kRule);
  out.text("E ID; GT ID; count; mean F-measure");
  SumCursor sums(EE->fsum_map);
  for (const orvoMatrixCell& entry : map.entries) {
    // Cells outside the ID lists are skipped, because indexing e_ids or gt_ids with them would run
    // past the lists.
    if (entry.row >= map.e_count() || entry.col >= map.gt_count()) continue;
    out.text("\n");
    out.integer(map.e_ids[entry.row]);
    out.text("; ");
    out.integer(map.gt_ids[entry.col]);
    out.text("; ");
    // The count is stored as a 32-bit real, so it is printed with no decimals.
    out.fixed(real(entry.value), 0);
    out.text("; ");
    out.fixed(real(orvo_eval_mean_fmeasure(sums.at(entry.row, entry.col), entry.value)), 4);
  }
  out.text("\n");
  out.text(kClosingRule);

  out.text(kRule);
  out.text("--- Purity                                        ---\n");
  out.text(kRule);
  out.text("E ID; TP");
  write_id_values(out, map.e_ids, EE->e_purity);
  out.text("\nGT ID; OP");
  write_id_values(out, map.gt_ids, EE->gt_purity);
  out.text("\n");
  out.text(kClosingRule);
}

void write_frames(orvoReportText& out, const orvoEventsEval* EE) {
  out.text(kRule);
  out.text("--- Configuration errors for each frame [t]       ---\n");
  out.text(kClosingRule);
  out.text("  t; frame; GT amount; FP; FN; MO; MT; CD; FIT; FIO");
  for (uint32_t t = 0; t < EE->frame_count(); ++t) {
    const orvoFrameEval& f = EE->frames[t];
    out.text("\n");
    out.integer(t, 4);
    out.text("; ");
    out.integer(f.frame, 6);
    // The GT amount is the frame's box count after the type filter. The error columns follow the
    // FP, FN, MO, MT order of the header line, not that of the sequence section.
    for (int32_t value : {static_cast<int32_t>(f.gt.count()), f.fp, f.fn, f.mo, f.mt, f.cd, f.fit, f.fio}) {
      out.text("; ");
      out.integer(value, 3);
    }
  }
  out.text("\n-----------------------------------------------------\n\n");
}

std::string brief_line(const orvoEventsEval* EE, std::string name) {
  // The name is one column of one line: no separator, no line break.
  for (char& c : name) {
    // Taking the name by value lets it be cleaned here without touching the caller's string.
    if (c == ';' || c == '\n' || c == '\r') c = '_';
  }
  std::string line = name.c_str();  // as "%s", up to a zero byte
  char number[kOrvoNumberChars];
  const auto reals = [&](std::initializer_list<float> values) {
    // One buffer serves every number; each append copies only the length that was formatted.
    for (float value : values) line.append("; ").append(number, orvo_format_fixed(number, real(value), 6, 0));
  };
  const auto integers = [&](std::initializer_list<int32_t> values) {
    for (int32_t value : values) line.append("; ").append(number, orvo_format_int(number, value, 0));
  };
  // The column order must match kBriefHeader: the name, then F-measure, five counts, five means,
  // two counts and four means, which is 18 columns. The line ends with a trailing "; ".
  reals({EE->fmeasure});
  integers({EE->fn, EE->fp, EE->mt, EE->mo, EE->cd});
  reals({EE->fnbar, EE->fpbar, EE->mtbar, EE->mobar, EE->cdbar});
  integers({EE->fit, EE->fio});
  reals({EE->fitbar, EE->fiobar, EE->tpbar, EE->opbar});
  line += "; \n";
  return line;
}

const char kBriefHeader[] =
    "Sequence; F-Measure; FN; FP; MT; MO; CD; FNbar; FPbar; MTbar; MObar; CDbar; FIT; FIO; "
    "FITbar; FIObar; TPbar; OPbar\n";

// Fills `why` only when it is non-null; always returns -1.
int fail(std::string* why, const std::string& path, const std::string& reason) {
  if (why) *why = orvo_file_message(path, reason);
  return -1;
}

}  // namespace

// Takes the part after the last '/' or '\'. For example, "data/seq01" gives "seq01", "seq01" is
// returned as is, and "data/" gives "/".
std::string orvo_events_eval_sequence_name(const std::string& sequence_path) {
  const size_t separator = sequence_path.find_last_of("/\\");
  if (separator == std::string::npos) return sequence_path;
  // A path that ends in a separator names the separator itself.
  if (separator + 1 == sequence_path.size()) return sequence_path.substr(separator);
  return sequence_path.substr(separator + 1);
}

int orvo_events_eval_write_report(FILE* out, const orvoEventsEval* EE, const std::string& sequence_path,
                                  orvoReportMaps maps) {
  ORVO_REQUIRE(out);
  ORVO_REQUIRE(EE);
  // The section writers return nothing; the outcome is whatever finish() reports.
  orvoReportText text(out);
  text.text("Orvo Tracking Evaluator Console 1.3\n\n\n");
  write_parameters(text, EE, orvo_events_eval_sequence_name(sequence_path));
  write_quality(text, EE);
  write_sequence_errors(text, EE);
  if (maps == orvoReportMaps::dense) {
    write_identification_map(text, EE);
    write_mean_fmeasure(text, EE);
  } else if (maps == orvoReportMaps::sparse) {
    write_pairs(text, EE);
  }
  write_frames(text, EE);
  return text.finish() ? 1 : -1;
}

int orvo_events_eval_save_report(const std::string& path, const orvoEventsEval* EE,
                                 const std::string& sequence_path, std::string* why, orvoReportMaps maps) {
  ORVO_REQUIRE(EE);
  orvoReplacingFile file;
  if (!file.open(path, why)) return -1;
  // Cleared so that a nonzero errno afterwards comes from writing. A failure that sets no errno is
  // reported as EIO.
  errno = 0;
  if (orvo_events_eval_write_report(file.file(), EE, sequence_path, maps) != 1) {
    // The temporary file goes with `file`; the old report stays.
    return fail(why, path, std::string("could not be written: ") + std::strerror(errno ? errno : EIO));
  }
  // The new report replaces the old file only here.
  return file.commit(why) ? 1 : -1;
}

int orvo_events_eval_save_brief(const std::string& path, const orvoEventsEval* EE,
                                const std::string& sequence_path, std::string* why) {
  ORVO_REQUIRE(EE);
  // Rejected before the line is built, with the reason in `why`.
  if (path.empty()) return fail(why, path, "no file name given");
  const std::string line = brief_line(EE, orvo_events_eval_sequence_name(sequence_path));

  orvoAppendingFile file;
  if (!file.open(path, why)) return -1;
  // Header and first line go in one append, so a new file either gets both or nothing from this
  // call.
  return file.append(file.was_empty() ? kBriefHeader + line : line, why) ? 1 : -1;
}
