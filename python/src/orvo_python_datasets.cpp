// The datasets of the standard metrics in Python: KITTI and BDD100K files
// as arrays, a sequence's per-class results (through the session library,
// as the console), a benchmark's sequences and per-class results, and the
// combined classes.
#include "orvo_python_datasets.h"

#include <cmath>
#include <variant>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "base/orvo_files.h"
#include "datasets/orvo_benchmark_layout.h"
#include "events/orvo_event_mot.h"
#include "orvo_python_rows.h"
#include "session/orvo_class_totals.h"
#include "session/orvo_session.h"

namespace py = pybind11;

namespace {

// array_of writes all eleven columns in this order, while file_of needs only the first seven and
// reads at most eleven, so a read_dataset array can be passed straight back for evaluation.
constexpr int kColumns = 11;  // frame, id, type, x1, y1, x2, y2, score, truncated, occluded, crowd

// The lookup reports success through its return value. A failed lookup raises with the list of
// accepted names, so every caller either gets a known dataset or an exception.
orvoDataset dataset_of(const std::string& name) {
  orvoDataset dataset = orvoDataset::mot;
  if (!orvo_dataset_from_name(name, &dataset)) {
    throw orvoPythonError("dataset: \"" + name + "\" is none of " + orvo_dataset_names());
  }
  return dataset;
}

// mot is an accepted dataset name but is refused here because its files are read by read_mot.
// Every other name maps to its file format, which read_dataset and dataset_types both use.
orvoDatasetFormat format_of(const std::string& name) {
  const orvoDataset dataset = dataset_of(name);
  if (dataset == orvoDataset::mot) throw orvoPythonError("format: \"mot\" files are read by read_mot");
  return orvo_dataset_format(dataset);
}

// When no names are given, the dataset's own default classes go through the same parser as user
// names. An empty parse result raises, so no evaluation ever runs over zero classes.
std::vector<std::string> classes_of(orvoDataset dataset,
                                    const std::optional<std::vector<std::string>>& names) {
  std::vector<std::string> given;
  if (names) {
    given = *names;
  } else {
    for (const char* c : orvo_dataset_classes(dataset)) given.emplace_back(c);
  }
  std::vector<std::string> classes;
  std::string why;
  if (!orvo_dataset_parse_classes(dataset, given, &classes, &why)) throw orvoPythonError("classes: " + why);
  if (classes.empty()) throw orvoPythonError("classes: no class given");
  return classes;
}

// A layout's sequence list that cannot be read: the folder, or the list.
std::string sequence_list_error(const orvoBenchmarkLayout& layout, const std::string& why) {
  // Names what failed to be read. Datasets whose sequences are the Ground Truth folder's files get
  // "GT folder " before the reason; every other dataset gets "sequence list ".
  const bool by_files = orvo_dataset_descriptor(layout.dataset).sequence_list == orvoSequenceList::files;
  return (by_files ? "GT folder " : "sequence list ") + why;
}

// Builds a row-major N x 11 array with one row per box. Integer fields are widened to double and
// crowd becomes 1.0 or 0.0. A file with no boxes gives a 0 x 11 array.
py::array_t<double> array_of(const orvoDatasetFile& file) {
  py::array_t<double> out({static_cast<py::ssize_t>(file.boxes.size()), py::ssize_t{kColumns}});
  double* d = out.mutable_data();
  for (const orvoDatasetBox& b : file.boxes) {
    const double v[kColumns] = {
        double(b.frame),      double(b.id),        double(b.type),     b.x1, b.y1, b.x2, b.y2, b.score,
        double(b.truncation), double(b.occlusion), b.crowd ? 1.0 : 0.0};
    // Copies one box's row and then moves the write pointer on by a full row. This relies on the
    // freshly made array being contiguous with eleven columns.
    std::copy(v, v + kColumns, d);
    d += kColumns;
  }
  return out;
}

// An array of read_dataset's columns (7 or more) as a file's boxes; frames:
// every frame either array names.
orvoDatasetFile file_of(const orvoPyArray& array, orvoDatasetFormat format, const std::string& what) {
  // Fewer than seven columns is refused. More than eleven is accepted; the extra columns are
  // checked for finiteness but never read.
  if (array.ndim() != 2 || array.shape(1) < 7) {
    throw orvoPythonError(what +
                          " array: not N x 7 or more (frame, id, type, x1, y1, x2, y2[, score, truncated, "
                          "occluded, crowd])");
  }
  // The row stride is the array's real column count, so row r starts at r * columns even when
  // columns is above eleven.
  const py::ssize_t rows = array.shape(0), columns = array.shape(1);
  const double* d = array.data();
  // The type column must index the format's type names, which is the same order that dataset_types
  // returns.
  const int32_t types = static_cast<int32_t>(orvo_dataset_types(format).size());
  orvoDatasetFile file;
  file.boxes.reserve(static_cast<size_t>(rows));
  // Accepts only integral values inside [low, high]. For example, 3.0 passes as 3, 3.5 fails, and
  // a frame of -1 fails. The message gives the 0-based row and the column name.
  auto whole = [&](double v, py::ssize_t r, const char* name, int32_t low, int32_t high) {
    if (!(v == std::trunc(v)) || v < low || v > high) {
      throw orvoPythonError(what + " array, row " + std::to_string(r) + " (" + name +
                            "): " + std::to_string(v) + " is not a whole number from " + std::to_string(low) +
                            " to " + std::to_string(high));
    }
    return static_cast<int32_t>(v);
  };
  for (py::ssize_t r = 0; r < rows; ++r) {
    const double* row = d + r * columns;
    // Every column of the row, including any ignored extras, is checked for finiteness before any
    // field is read. Because of this, whole never sees NaN or infinity.
    for (py::ssize_t c = 0; c < columns; ++c) {
      if (!std::isfinite(row[c])) {
        throw orvoPythonError(what + " array, row " + std::to_string(r) + ", column " + std::to_string(c) +
                              ": not a finite number");
      }
    }
    orvoDatasetBox box;
    // KITTI's frames are evaluated as timesteps from 1.
    box.frame = whole(row[0], r, "frame", 0, format == orvoDatasetFormat::kitti ? INT32_MAX - 1 : INT32_MAX);
    box.id = whole(row[1], r, "id", INT32_MIN, INT32_MAX);
    // If the format had no type names, the upper bound would be -1, and every row would then be
    // refused.
    box.type = whole(row[2], r, "type", 0, types - 1);
    box.x1 = row[3];
    box.y1 = row[4];
    box.x2 = row[5];
    box.y2 = row[6];
    // The score, truncation, occlusion and crowd fields are set only when their column exists.
    // With seven columns, a box keeps its defaults for all four.
    if (columns > 7) box.score = row[7];
    // Truncation and occlusion are truncated toward zero before the check, so fractional values
    // pass rather than raise: 0.7 gives 0 and -2.5 gives -2. Only the int32 range can fail.
    if (columns > 8) box.truncation = whole(std::trunc(row[8]), r, "truncated", INT32_MIN, INT32_MAX);
    if (columns > 9) box.occlusion = whole(std::trunc(row[9]), r, "occluded", INT32_MIN, INT32_MAX);
    // Any nonzero value, such as 0.5 or -1, marks the box as crowd.
    if (columns > 10) box.crowd = row[10] != 0.0;
    file.boxes.push_back(box);
  }
  return file;
}

// Mask rows (frame, id, class, img_height, img_width) and their run-length
// texts as a file's masks; rows count from 1 where messages say "line".
orvoDatasetFile mask_file_of(const orvoPyArray& array, const std::vector<std::string>& rles,
                             const std::string& what) {
  // Columns beyond the first five are accepted and ignored, and they are never checked.
  if (array.ndim() != 2 || array.shape(1) < 5) {
    throw orvoPythonError(what + " array: not N x 5 or more (frame, id, class, img_height, img_width)");
  }
  const py::ssize_t rows = array.shape(0), columns = array.shape(1);
  // Row r is paired with run-length text r, so the two counts must match exactly.
  if (static_cast<size_t>(rows) != rles.size()) {
    throw orvoPythonError(what + ": " + std::to_string(rows) + " rows but " + std::to_string(rles.size()) +
                          " run-length masks");
  }
  const double* d = array.data();
  orvoDatasetFile file;
  // This check tests finiteness itself because mask rows get no per-row finiteness pass. Bounds
  // are int64 so that the image sizes, from 1 to INT32_MAX, compare without overflow.
  auto whole = [&](double v, py::ssize_t r, const char* name, int64_t low, int64_t high) {
    if (!std::isfinite(v) || v != std::trunc(v) || v < static_cast<double>(low) || v > static_cast<double>(high)) {
      throw orvoPythonError(what + " array, row " + std::to_string(r) + " (" + name + "): " + std::to_string(v) +
                            " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int64_t>(v);
  };
  for (py::ssize_t r = 0; r < rows; ++r) {
    const double* row = d + r * columns;
    orvoDatasetBox box;
    // Frames use the same bound as KITTI boxes, so frame + 1 stays within int32.
    box.frame = static_cast<int32_t>(whole(row[0], r, "frame", 0, INT32_MAX - 1));
    box.id = static_cast<int32_t>(whole(row[1], r, "id", INT32_MIN, INT32_MAX));
    // The class is range-checked only, not against the dataset's classes. Evaluation decides what
    // an unknown class means.
    box.type = static_cast<int32_t>(whole(row[2], r, "class", 0, INT32_MAX));
    // The range check from 1 to INT32_MAX runs before the cast to uint32, so a negative or zero
    // size can never wrap into a large one.
    const auto height = static_cast<uint32_t>(whole(row[3], r, "img_height", 1, INT32_MAX));
    const auto width = static_cast<uint32_t>(whole(row[4], r, "img_width", 1, INT32_MAX));
    orvoRle mask;
    std::string why;
    // The run-length text is decoded against this row's own height and width. A failure message
    // carries the row and the decoder's reason.
    if (!orvo_rle_from_string(rles[static_cast<size_t>(r)], height, width, &mask, &why))
      throw orvoPythonError(what + ", row " + std::to_string(r) + ": " + why);
    // Row 0 fixes the image size for the whole file, and any later row with a different size
    // raises. An empty array leaves the file's image size unset by this code.
    if (r == 0) {
      file.image_height = height;
      file.image_width = width;
    } else if (height != file.image_height || width != file.image_width) {
      throw orvoPythonError(what + ", row " + std::to_string(r) + ": the mask is " + std::to_string(height) +
                            " x " + std::to_string(width) + " pixels (height x width), but row 0's is " +
                            std::to_string(file.image_height) + " x " + std::to_string(file.image_width));
    }
    // The box coordinates are the mask's pixel extent, so box-based steps see the same object as
    // the mask.
    const orvoRleBox extent = orvo_rle_box(mask);
    box.x1 = extent.x1;
    box.y1 = extent.y1;
    box.x2 = extent.x2;
    box.y2 = extent.y2;
    // Each row appends exactly one mask, so the index stored here equals r. It ties box r to
    // masks[r].
    box.mask = static_cast<uint32_t>(file.masks.size());
    file.boxes.push_back(box);
    file.masks.push_back(std::move(mask));
    file.lines.push_back(static_cast<uint32_t>(r + 1));
  }
  return file;
}

// A BDD100K Ground Truth lists its frames: a length would be left unused.
void refuse_bdd100k_length(orvoDataset dataset, std::optional<int64_t> length) {
  // The test is on presence, not value: even a given length of 0 is refused for BDD100K.
  if (dataset == orvoDataset::bdd100k && length) {
    throw orvoPythonError("seq_length: a BDD100K Ground Truth lists its frames");
  }
}

// Wraps each result with the flag false and no events. class_totals instead wraps its combined
// totals with the flag true.
std::vector<Metrics> metrics_of(const std::vector<orvoMetricsResult>& results) {
  std::vector<Metrics> out;
  for (const orvoMetricsResult& r : results) out.push_back({r, false, nullptr});
  return out;
}

// Two arrays' files prepared and evaluated per class as the batch command
// does it, without the GIL; raises what went wrong.
std::vector<orvoMetricsResult> evaluate_dataset_files(orvoDataset dataset, const orvoDatasetFile& gt_file,
                                              const orvoDatasetFile& tracker_file,
                                              const std::vector<std::string>& classes, const Settings& s) {
  std::vector<orvoMetricsResult> results;
  // The release stays in force until return. Its destructor takes the GIL back on return or during
  // unwinding, so a raised error reaches pybind11 with the GIL held.
  py::gil_scoped_release unlocked;
  orvoDatasetSequence sequence;
  std::string why;
  // Evaluate runs only if prepare succeeded, so why always holds the reason from whichever step
  // failed. The array labels name the side in messages.
  if (!sequence.prepare(dataset, {gt_file, "Ground Truth array"}, {tracker_file, "tracker array"}, s.length,
                        &why) ||
      !sequence.evaluate(classes, s.settings, &results, &why)) {
    throw orvoPythonError(why);
  }
  return results;
}

}  // namespace

// Registers every dataset function and the Dataset and Layout classes on the module. The functions
// only convert arguments and results; reading and evaluating happen in the libraries called.
void orvo_python_add_datasets(py::module_& m) {
  m.def(
      "read_dataset",
      [](const std::string& path, const std::string& format) {
        orvoDatasetFile file;
        orvoWarnings warnings;
        std::string why;
        {
          py::gil_scoped_release unlocked;
          // format_of runs with the GIL released, too. Its error for a bad name unwinds through
          // the release, which takes the GIL back first.
          if (!orvo_dataset_read(format_of(format), path, &file, &warnings, &why)) throw orvoPythonError(why);
        }
        // The tuple holds the N x 11 array, the frames the file lists (filled for BDD100K), and
        // the reader's warnings.
        return py::make_tuple(array_of(file), file.frames, warnings);
      },
      py::arg("path"), py::arg("format"),
      "Every box of a KITTI or BDD100K file as an N x 11 array (frame, id, type, x1, y1, x2, y2, score, "
      "truncated, occluded, crowd), the file's frames (BDD100K) and the reader's warnings.");
  m.def(
      "dataset_types",
      [](const std::string& format) {
        std::vector<std::string> names;
        // Names are returned in the format's type order, so position i is the value that file_of
        // accepts in the type column.
        for (const char* t : orvo_dataset_types(format_of(format))) names.emplace_back(t);
        return names;
      },
      py::arg("format"));
  m.def(
      "dataset_classes",
      [](const std::string& dataset, std::optional<std::vector<std::string>> classes) {
        // None gives the dataset's default classes. Either way the result is parsed and is never
        // empty.
        return classes_of(dataset_of(dataset), classes);
      },
      py::arg("dataset"), py::arg("classes") = py::none());
  m.def(
      "combined_classes",
      [](const std::string& dataset, const std::vector<std::string>& classes) {
        py::list out;
        for (const orvoCombinedClass& c : orvo_dataset_combined_classes(dataset_of(dataset), classes)) {
          // Each combined class becomes (name, how, members), where how is the text "classes" or
          // "detections".
          out.append(py::make_tuple(c.name, c.how == orvoClassCombination::classes ? "classes" : "detections",
                                    c.members));
        }
        return out;
      },
      py::arg("dataset"), py::arg("classes"));
  m.def(
      "class_totals",
      [](const std::string& dataset, const std::vector<std::string>& classes,
         const std::vector<std::vector<const Metrics*>>& by_class) {
        // Entry c of by_class holds class c's results over sequences, so the outer list must pair
        // one to one with classes.
        if (by_class.size() != classes.size()) {
          throw orvoPythonError("class_totals: " + std::to_string(by_class.size()) + " lists of results for " +
                                std::to_string(classes.size()) + " classes");
        }
        std::vector<std::vector<orvoMetricsResult>> results(by_class.size());
        for (size_t c = 0; c < by_class.size(); ++c) {
          for (const Metrics* part : by_class[c]) {
            // A None inside a class's list arrives as a null pointer and is refused, with that
            // class named in the message.
            if (!part) throw orvoPythonError("class_totals: class " + classes[c] + " holds None, not a result");
            results[c].push_back(part->result);
          }
        }
        const orvoClassTotals totals = orvo_class_totals(dataset_of(dataset), classes, results);
        py::list totals_of_classes, combined;
        // The tuple returned holds the per-class totals in classes' order, then (name, result)
        // pairs for the dataset's combined classes.
        for (const orvoMetricsResult& r : totals.classes) totals_of_classes.append(Metrics{r, true, nullptr});
        for (const orvoNamedResult& c : totals.combined)
          combined.append(py::make_tuple(c.name, Metrics{c.result, true, nullptr}));
        return py::make_tuple(totals_of_classes, combined);
      },
      py::arg("dataset"), py::arg("classes"), py::arg("by_class"),
      "Each class's results over sequences combined, and the dataset's combined classes of those.");
  m.def(
      "evaluate_dataset_files",
      [](const std::string& gt, const std::string& tracker, const std::string& dataset_name,
         std::optional<std::vector<std::string>> class_names, const std::vector<std::string>& metrics,
         double iou, std::optional<int64_t> length, std::optional<std::vector<int32_t>> types) {
        const orvoDataset dataset = dataset_of(dataset_name);
        if (dataset == orvoDataset::mot)
          throw orvoPythonError("dataset: \"mot\" files go through evaluate_files");
        const std::vector<std::string> classes = classes_of(dataset, class_names);
        // preproc is fixed to "none" here. The BDD100K length refusal comes after settings_of, so
        // its error shows only when the settings were accepted.
        const Settings s = settings_of(metrics, iou, "none", length);
        refuse_bdd100k_length(dataset, length);
        // None selects every type of the format, but an empty list is refused rather than
        // evaluating nothing.
        if (types && types->empty()) throw orvoPythonError("types: an empty list evaluates nothing");
        std::vector<std::string> warnings;
        std::vector<orvoMetricsResult> results;
        uint32_t frames = 0;
        {
          py::gil_scoped_release unlocked;
          orvoSession session;
          const orvoDatasetFormat format = orvo_dataset_format(dataset);
          // Both sides load through the same steps. side selects the "Ground Truth" or
          // "Estimation" label used in every message.
          for (const auto& [side, path] : {std::pair(orvoSide::gt, &gt), std::pair(orvoSide::e, &tracker)}) {
            const char* which = side == orvoSide::gt ? "Ground Truth" : "Estimation";
            if (orvo_is_standard_stream(*path)) {
              throw orvoPythonError(std::string(which) + " file \"-\": standard input is not read here");
            }
            std::string why;
            orvoWarnings read_warnings;
            // Any count other than 1 is a failure. Warnings are prefixed with the file's side
            // before that check.
            const int loaded = session.load_dataset(side, *path, format, {}, &why, &read_warnings);
            for (const std::string& w : read_warnings) warnings.push_back(std::string(which) + " file " + w);
            if (loaded != 1) throw orvoPythonError(std::string(which) + " file " + why);
          }
          std::vector<int32_t> all;
          // Without a types list, every type index of the format is selected: 0 through n - 1.
          if (!types) {
            for (size_t t = 0; t < orvo_dataset_types(format).size(); ++t)
              all.push_back(static_cast<int32_t>(t));
          }
          // The span covers either the caller's types or the full list built above, and both stay
          // alive until class_metrics has run.
          session.init(0.33f, 0.1f, types ? std::span<const int32_t>(*types) : std::span<const int32_t>(all));
          orvoStandardRun run;
          run.settings = s.settings;
          run.dataset = dataset;
          run.length = s.length;
          run.gt_name = gt;
          run.e_name = tracker;
          std::string why;
          // Fills the per-class results and the number of frames evaluated, which is returned as
          // the third element of the tuple.
          if (!session.class_metrics(run, classes, &results, &why, &frames)) throw orvoPythonError(why);
        }
        return py::make_tuple(classes, metrics_of(results), frames, warnings);
      },
      py::arg("gt"), py::arg("tracker"), py::arg("dataset"), py::arg("classes"), py::arg("metrics"),
      py::arg("iou"), py::arg("length"), py::arg("types"));
  m.def(
      "evaluate_dataset_arrays",
      [](const orvoPyArray& gt, const orvoPyArray& tracker, const std::string& dataset_name,
         std::optional<std::vector<std::string>> class_names, const std::vector<std::string>& metrics,
         double iou, std::optional<int64_t> length, std::optional<std::vector<int32_t>> gt_frames) {
        const orvoDataset dataset = dataset_of(dataset_name);
        if (dataset == orvoDataset::mot)
          throw orvoPythonError("dataset: \"mot\" arrays go through evaluate_arrays");
        const std::vector<std::string> classes = classes_of(dataset, class_names);
        const Settings s = settings_of(metrics, iou, "none", length);
        refuse_bdd100k_length(dataset, length);
        const orvoDatasetFormat format = orvo_dataset_format(dataset);
        // The Ground Truth file is not const, because its BDD100K frame list is filled below.
        orvoDatasetFile gt_file = file_of(gt, format, "Ground Truth");
        const orvoDatasetFile tracker_file = file_of(tracker, format, "tracker");
        if (dataset == orvoDataset::bdd100k) {
          // The frames of the Ground Truth's file when known (labels or not),
          // as its file gives them; else those either array has boxes in.
          if (gt_frames) {
            // Given frames replace the list, and the Ground Truth's own box frames are still
            // appended afterwards. The list can hold a frame more than once and is passed on as
            // built.
            gt_file.frames = std::move(*gt_frames);
          } else {
            for (const orvoDatasetBox& b : tracker_file.boxes) gt_file.frames.push_back(b.frame);
          }
          for (const orvoDatasetBox& b : gt_file.boxes) gt_file.frames.push_back(b.frame);
        }
        return py::make_tuple(classes,
                              metrics_of(evaluate_dataset_files(dataset, gt_file, tracker_file, classes, s)));
      },
      py::arg("gt"), py::arg("tracker"), py::arg("dataset"), py::arg("classes"), py::arg("metrics"),
      py::arg("iou"), py::arg("length"), py::arg("gt_frames") = py::none());
  m.def(
      "read_mots",
      [](const std::string& path) {
        orvoDatasetFile file;
        std::string why;
        {
          py::gil_scoped_release unlocked;
          if (!orvo_mots_read(path, &file, nullptr, &why)) throw orvoPythonError(why);
        }
        // Row k is box k, and its mask is read as masks[k]. The output matches the input shape of
        // evaluate_mots_arrays: five columns plus one text per row.
        py::array_t<int64_t> rows({static_cast<py::ssize_t>(file.boxes.size()), py::ssize_t{5}});
        int64_t* d = rows.mutable_data();
        py::list rles;
        for (size_t k = 0; k < file.boxes.size(); ++k) {
          const orvoDatasetBox& b = file.boxes[k];
          const int64_t v[5] = {b.frame, b.id, b.type, file.masks[k].height, file.masks[k].width};
          std::copy(v, v + 5, d);
          d += 5;
          rles.append(orvo_rle_to_string(file.masks[k]));
        }
        return py::make_tuple(rows, rles);
      },
      py::arg("path"),
      "Every mask of a MOTS file as an N x 5 int64 array (frame, id, class, img_height, img_width) and the "
      "list of their run-length texts.");
  m.def(
      "evaluate_mots_arrays",
      [](const orvoPyArray& gt, const std::vector<std::string>& gt_rles, const orvoPyArray& tracker,
         const std::vector<std::string>& tracker_rles, const std::string& dataset_name,
         std::optional<std::vector<std::string>> class_names, const std::vector<std::string>& metrics,
         double iou, std::optional<int64_t> length) {
        const orvoDataset dataset = dataset_of(dataset_name);
        // Any dataset whose descriptor has masks is accepted. Unlike the box functions, no BDD100K
        // length check is made here.
        if (!orvo_dataset_descriptor(dataset).masks)
          throw orvoPythonError("dataset: \"" + dataset_name + "\" has no masks");
        const std::vector<std::string> classes = classes_of(dataset, class_names);
        const Settings s = settings_of(metrics, iou, "none", length);
        const orvoDatasetFile gt_file = mask_file_of(gt, gt_rles, "Ground Truth");
        const orvoDatasetFile tracker_file = mask_file_of(tracker, tracker_rles, "tracker");
        return py::make_tuple(classes,
                              metrics_of(evaluate_dataset_files(dataset, gt_file, tracker_file, classes, s)));
      },
      py::arg("gt"), py::arg("gt_rles"), py::arg("tracker"), py::arg("tracker_rles"), py::arg("dataset"),
      py::arg("classes"), py::arg("metrics"), py::arg("iou"), py::arg("length"));
  // The datasets and the batch command's layouts, so that Python has no
  // path rule or dataset fact of its own.
  py::class_<orvoDatasetDescriptor>(m, "Dataset",
                                    "What a dataset is: its files, layout, classes and combined classes.")
      .def_property_readonly("name", [](const orvoDatasetDescriptor& d) { return std::string(d.name); })
      .def_property_readonly("title", [](const orvoDatasetDescriptor& d) { return std::string(d.title); })
      .def_property_readonly("extension",
                             [](const orvoDatasetDescriptor& d) { return std::string(d.extension); })
      .def_property_readonly("benchmark",
                             [](const orvoDatasetDescriptor& d) { return std::string(d.benchmark); })
      .def_property_readonly("split", [](const orvoDatasetDescriptor& d) { return std::string(d.split); })
      .def_property_readonly("split_folders", [](const orvoDatasetDescriptor& d) { return d.split_folders; })
      .def_property_readonly("sequence_list",
                             [](const orvoDatasetDescriptor& d) {
                               // The files case breaks out of the switch, so it and any unlisted
                               // value both give "files".
                               switch (d.sequence_list) {
                                 case orvoSequenceList::mot:
                                   return "mot";
                                 case orvoSequenceList::kitti:
                                   return "kitti";
                                 case orvoSequenceList::kitti_mots:
                                   return "kitti_mots";
                                 case orvoSequenceList::files:
                                   break;
                               }
                               return "files";
                             })
      .def_property_readonly("seqinfo", [](const orvoDatasetDescriptor& d) { return d.seqinfo; })
      .def_property_readonly("masks", [](const orvoDatasetDescriptor& d) { return d.masks; })
      .def_property_readonly("classes",
                             [](const orvoDatasetDescriptor& d) {
                               // The class names are copied into strings so Python gets its own
                               // list.
                               return std::vector<std::string>(d.classes.begin(), d.classes.end());
                             })
      .def_property_readonly("class_averages",
                             [](const orvoDatasetDescriptor& d) { return d.class_averages; })
      .def_property_readonly("super_categories",
                             [](const orvoDatasetDescriptor& d) {
                               // Each super category becomes a (name, member names) pair.
                               std::vector<std::pair<std::string, std::vector<std::string>>> out;
                               for (const orvoSuperCategory& s : d.super_categories)
                                 out.emplace_back(
                                     s.name, std::vector<std::string>(s.members.begin(), s.members.end()));
                               return out;
                             })
      .def(
          "preprocessing",
          [](const orvoDatasetDescriptor& d, const std::string& benchmark) {
            // none breaks out of the switch to the final "none", as the sequence list mapping
            // does.
            switch (d.preprocessing(benchmark)) {
              case orvoPreprocessing::mot17:
                return "mot17";
              case orvoPreprocessing::mot20:
                return "mot20";
              case orvoPreprocessing::none:
                break;
            }
            return "none";
          },
          py::arg("benchmark"), "The preprocessing a benchmark of the dataset gets by default.");
  m.def(
      "dataset", [](const std::string& name) { return &orvo_dataset_descriptor(dataset_of(name)); },
      py::arg("name"), py::return_value_policy::reference);

  // A Layout starts from the dataset's defaults. Its fields are writable from Python, and the path
  // methods below compute from those fields.
  py::class_<orvoBenchmarkLayout>(m, "Layout",
                                  "Where a benchmark's files are, as the batch command reads them.")
      .def(py::init(
               [](const std::string& dataset) { return orvoBenchmarkLayout::defaults(dataset_of(dataset)); }),
           py::arg("dataset"))
      .def_property_readonly(
          "dataset", [](const orvoBenchmarkLayout& l) { return std::string(orvo_dataset_name(l.dataset)); })
      .def_readwrite("gt_folder", &orvoBenchmarkLayout::gt_folder)
      .def_readwrite("trackers_folder", &orvoBenchmarkLayout::trackers_folder)
      .def_readwrite("benchmark", &orvoBenchmarkLayout::benchmark)
      .def_readwrite("split", &orvoBenchmarkLayout::split)
      .def_readwrite("seqmap", &orvoBenchmarkLayout::seqmap)
      .def_readwrite("skip_split_folder", &orvoBenchmarkLayout::skip_split_folder)
      .def_readwrite("tracker_sub_folder", &orvoBenchmarkLayout::tracker_sub_folder)
      .def_readwrite("gt_loc_format", &orvoBenchmarkLayout::gt_loc_format)
      .def_property(
          "given_sequences",
          [](const orvoBenchmarkLayout& l) {
            // Sequences are exposed as (name, length) pairs.
            std::vector<std::pair<std::string, int32_t>> out;
            for (const orvoBenchmarkSequence& s : l.given_sequences) out.emplace_back(s.name, s.length);
            return out;
          },
          [](orvoBenchmarkLayout& l, const std::vector<std::pair<std::string, int32_t>>& given) {
            // Assignment clears first, so it replaces the list instead of adding to it.
            l.given_sequences.clear();
            for (const auto& [name, length] : given) l.given_sequences.push_back({name, length});
          })
      .def("title", &orvoBenchmarkLayout::title)
      .def("split_folder", &orvoBenchmarkLayout::split_folder)
      .def("seqmap_file", &orvoBenchmarkLayout::seqmap_file)
      .def("gt_root", &orvoBenchmarkLayout::gt_root)
      .def("gt_file", &orvoBenchmarkLayout::gt_file, py::arg("sequence"))
      .def("seqinfo_file", &orvoBenchmarkLayout::seqinfo_file, py::arg("sequence"))
      .def("trackers_root", &orvoBenchmarkLayout::trackers_root)
      .def("tracker_folder", &orvoBenchmarkLayout::tracker_folder, py::arg("tracker"))
      .def("tracker_file", &orvoBenchmarkLayout::tracker_file, py::arg("tracker"), py::arg("sequence"))
      .def(
          "sequences",
          [](const orvoBenchmarkLayout& layout) {
            std::vector<orvoBenchmarkSequence> sequences;
            orvoWarnings warnings;
            std::string why;
            // The error is prefixed with what failed to be read, either the folder or the list.
            if (!layout.sequences(&sequences, &warnings, &why))
              throw orvoPythonError(sequence_list_error(layout, why));
            std::vector<std::pair<std::string, int32_t>> out;
            for (const orvoBenchmarkSequence& s : sequences) out.emplace_back(s.name, s.length);
            return py::make_tuple(out, warnings);
          },
          "The sequences in name order and their lengths (0: the GT's own), and the list's warnings.")
      .def(
          "trackers",
          [](const orvoBenchmarkLayout& layout) {
            std::vector<std::string> names;
            orvoWarnings warnings;
            std::string why;
            // A failure to list trackers is reported as a trackers folder error. Passed-over
            // entries come back as warnings.
            if (!layout.trackers(&names, &warnings, &why)) throw orvoPythonError("trackers folder " + why);
            return py::make_tuple(names, warnings);
          },
          "Every tracker folder in name order, and the entries passed over.");
  m.def(
      "read_seqmap",
      [](const std::string& path, const std::string& dataset) {
        std::vector<orvoBenchmarkSequence> sequences;
        orvoWarnings warnings;
        std::string why;
        // The dataset defaults to "mot" and decides how the list is read.
        if (!orvo_benchmark_read_seqmap(dataset_of(dataset), path, &sequences, &warnings, &why))
          throw orvoPythonError(why);
        std::vector<std::pair<std::string, int32_t>> out;
        for (const orvoBenchmarkSequence& s : sequences) out.emplace_back(s.name, s.length);
        return py::make_tuple(out, warnings);
      },
      py::arg("path"), py::arg("dataset") = "mot",
      "A sequence list as batch reads it: the sequences in the list's order, each once, with their lengths "
      "(0: none given), and the warnings.");
  m.def(
      "evaluate_dataset_sequence",
      [](const std::string& dataset_name, const std::string& gt, std::optional<int64_t> length,
         const std::vector<std::string>& trackers, const std::vector<std::string>& classes,
         const std::vector<std::string>& metrics, double iou, const std::string& seqinfo) {
        const orvoDataset dataset = dataset_of(dataset_name);
        const Settings s = settings_of(metrics, iou, "none", length);
        std::vector<std::variant<std::vector<Metrics>, std::string>> out;
        std::vector<std::string> warnings;
        // The GIL is released for the rest of the lambda. The returned tuple of strings and
        // Metrics converts to Python only after the lambda returns, once the GIL is held again.
        py::gil_scoped_release unlocked;
        orvoBenchmarkTruth truth;
        truth.dataset = dataset;
        truth.path = gt;
        truth.length = s.length;
        std::string why;
        orvoWarnings read_warnings;
        // MOTS Challenge: the length from the sequence's seqinfo.ini.
        if ((!seqinfo.empty() && !orvo_mot_read_seqinfo(seqinfo, &truth.length, &why, &read_warnings)) ||
            !orvo_dataset_read(orvo_dataset_format(dataset), gt, &truth.file, &read_warnings, &why)) {
          out.assign(trackers.size(), why);
          // A non-empty first element marks a Ground Truth failure. In that case no tracker is
          // evaluated, and the warnings already read are dropped.
          return std::make_tuple(why, out, warnings);
        }
        warnings.insert(warnings.end(), read_warnings.begin(), read_warnings.end());
        for (const std::string& tracker : trackers) {
          std::vector<orvoMetricsResult> results;
          read_warnings.clear();
          // A tracker's failure fills only its own slot and the loop continues. why is reused
          // across iterations but read only on failure.
          if (orvo_benchmark_evaluate(truth, tracker, classes, s.settings, &results, &read_warnings, &why)) {
            out.emplace_back(metrics_of(results));
          } else {
            out.emplace_back(why);
          }
          warnings.insert(warnings.end(), read_warnings.begin(), read_warnings.end());
        }
        // An empty first element means the Ground Truth was read. Each slot then holds either that
        // tracker's per-class results or the reason it failed.
        return std::make_tuple(std::string(), out, warnings);
      },
      py::arg("dataset"), py::arg("gt"), py::arg("length"), py::arg("trackers"), py::arg("classes"),
      py::arg("metrics"), py::arg("iou"), py::arg("seqinfo") = "");
}
