#include "console/console_evaluate.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/orvo_files.h"
#include "eval/orvo_events_eval.h"
#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_add.h"
#include "events/orvo_event_files.h"

void check_files(const Options& options, const std::vector<OutputFile>& more_outputs) {
  if (orvo_is_standard_stream(options.gt.path) && orvo_is_standard_stream(options.e.path)) {
    throw UsageError{"only one of GT_FILE and E_FILE can be \"-\" (standard input)"};
  }
  if (orvo_is_standard_stream(options.brief)) {
    throw UsageError{"--brief: the brief result is appended to a file; \"-\" is none"};
  }
  std::vector<OutputFile> outputs = {{options.report, "the report file", "replace"},
                                     {options.brief, "the brief result file", "append to"}};
  outputs.insert(outputs.end(), more_outputs.begin(), more_outputs.end());
  // Every file of the run, the outputs after the two inputs.
  std::vector<OutputFile> files = {{options.gt.path, "the Ground Truth file", ""},
                                   {options.e.path, "the Estimation file", ""}};
  files.insert(files.end(), outputs.begin(), outputs.end());
  for (size_t i = 0; i < outputs.size(); ++i) {
    const OutputFile& output = outputs[i];
    if (output.path.empty() || orvo_is_standard_stream(output.path)) continue;
    for (size_t j = 0; j < files.size(); ++j) {
      if (j != i + 2 && orvo_same_file(output.path, files[j].path)) {
        throw UsageError{std::string(output.what) + " \"" + output.path + "\" is " + files[j].what +
                         ": refusing to " + output.verb + " it"};
      }
    }
  }
}

// As adding a file in the window does: empty the target, read the file into a
// fresh set, shift its IDs, interpolate if asked, merge.
bool load_set(orvoEventSet* target, const SetSource& source, const char* which, std::string& error) {
  orvo_event_set_reset(target, 0);
  std::string why;
  std::vector<std::string> warnings;
  const int added = orvo_event_set_add_file(
      target, source.path, {source.type, source.offset, source.interpolate}, &why, &warnings);
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "orvo-console: warning: %s file %s\n", which, warning.c_str());
  }
  if (added != 1) {
    error = std::string(which) + " file " + why;
    return false;
  }
  return true;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orvo-console: %s\n", message.c_str());
  return kExitFailure;
}

int evaluate(const Options& options, const std::function<int(const orvoEventsEval&)>& after) {
  const float coverage = parse_threshold(options.coverage, "--coverage");
  const float occlusion = parse_threshold(options.occlusion, "--occlusion");
  const std::vector<int32_t> types =
      options.types.empty() ? std::vector<int32_t>{} : parse_types(options.types);

  std::unique_ptr<orvoEventsEval, decltype(&orvo_events_eval_free)> context(orvo_events_eval_new(),
                                                                            &orvo_events_eval_free);
  if (!context) return fail("out of memory");
  std::string error;
  if (!load_set(&context->gt, options.gt, "Ground Truth", error)) return fail(error);
  if (!load_set(&context->e, options.e, "Estimation", error)) return fail(error);

  orvo_events_eval_init(context.get(), coverage, occlusion, types.empty() ? nullptr : types.data(),
                        static_cast<uint32_t>(types.size()));
  if (orvo_events_eval_process(context.get()) != 1) {
    return fail("Ground Truth file \"" + options.gt.path + "\" has no frames to evaluate");
  }

  const std::string& name = sequence_path(options);
  std::string why;
  if (options.report.empty() || orvo_is_standard_stream(options.report)) {
    if (orvo_events_eval_write_report(stdout, context.get(), name, options.maps) != 1 ||
        std::fflush(stdout) != 0) {
      return fail("the report could not be written to standard output");
    }
  } else if (orvo_events_eval_save_report(options.report, context.get(), name, &why, options.maps) != 1) {
    return fail("report " + why);
  }
  if (!options.brief.empty() && orvo_events_eval_save_brief(options.brief, context.get(), name, &why) != 1) {
    return fail("brief result " + why);
  }
  return after ? after(*context) : 0;
}
