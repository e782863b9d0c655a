#include "console/console_evaluate.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/orvo_files.h"
#include "eval/orvo_events_eval.h"
#include "eval/orvo_events_eval_report.h"
#include "events/orvo_event_add.h"
#include "events/orvo_event_files.h"

namespace {

bool is_standard_stream(const std::string& path) { return path == "-"; }

// Refuses, before anything is read or written, a run that would read standard
// input twice or write over one of its own files.
void check_files(const Options& options) {
  if (is_standard_stream(options.gt.path) && is_standard_stream(options.e.path)) {
    throw UsageError{"only one of GT_FILE and E_FILE can be \"-\" (standard input)"};
  }
  if (is_standard_stream(options.brief)) {
    throw UsageError{"--brief: the brief result is appended to a file; \"-\" is none"};
  }
  struct Named {
    const std::string& path;
    const char* what;
    const char* verb = nullptr;
  };
  const Named inputs[] = {{options.gt.path, "the Ground Truth file"},
                          {options.e.path, "the Estimation file"},
                          {options.brief, "the brief result file"}};
  const Named outputs[] = {{options.report, "the report file", "replace"},
                           {options.brief, "the brief result file", "append to"}};
  for (const Named& output : outputs) {
    if (output.path.empty() || is_standard_stream(output.path)) continue;
    for (const Named& input : inputs) {
      if (&input.path != &output.path && orvo_same_file(output.path, input.path)) {
        throw UsageError{std::string(output.what) + " \"" + output.path + "\" is " + input.what +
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

}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "orvo-console: %s\n", message.c_str());
  return kExitFailure;
}

int evaluate(const Options& options) {
  check_files(options);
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

  const std::string& name = options.name ? *options.name : options.e.path;
  std::string why;
  if (options.report.empty() || is_standard_stream(options.report)) {
    if (orvo_events_eval_write_report(stdout, context.get(), name) != 1 || std::fflush(stdout) != 0) {
      return fail("the report could not be written to standard output");
    }
  } else if (orvo_events_eval_save_report(options.report, context.get(), name, &why) != 1) {
    return fail("report " + why);
  }
  if (!options.brief.empty() && orvo_events_eval_save_brief(options.brief, context.get(), name, &why) != 1) {
    return fail("brief result " + why);
  }
  return 0;
}
