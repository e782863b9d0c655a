/*
 * Draws result plots in a separate program and loads the report's figures from a plug-in.
 * check_plots_available finds the helper program before any work starts. write_result_plots passes
 * the HOTA part of a result to the helper as a record argument, collects its standard error
 * through a pipe and turns a non-zero exit into a message. figures_plugin loads the figures
 * library at most once, and report_plot_figures and report_thumbnail_painter return empty objects
 * when it is absent. Without ORVO_CONSOLE_PLOTS, the check throws, write_result_plots fails and
 * the plug-in is never loaded.
 */
#include "console/console_plots.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/orvo_files.h"
#include "console/console_figures_plugin.h"
#include "console/console_options.h"
#include "metrics/orvo_metrics_record.h"

// Handed to posix_spawn so that the helper inherits this process's environment.
extern char** environ;

namespace {

// The plotting program, beside this one: Qt's libraries take milliseconds to
// load, which every start of the console would pay if it drew plots itself.
std::string plot_program() {
  // If /proc/self/exe cannot be read, the bare name is returned. posix_spawn does not search PATH,
  // so that name is resolved against the working directory.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("orvo-console-plot") : (self.parent_path() / "orvo-console-plot").string();
}

}  // namespace

void check_plots_available() {
#ifndef ORVO_CONSOLE_PLOTS
  throw UsageError{
      "--plot: this orvo-console was built without plots (Qt); build it with the desktop libraries"};
#else
  const std::string program = plot_program();
  if (access(program.c_str(), X_OK) != 0) {
    throw UsageError{"--plot: the plotting program " + orvo_quoted(program) +
                     " is missing; it is installed beside orvo-console"};
  }
#endif
}

bool write_result_plots(const std::string& folder, const std::string& name, const std::string& tracker,
                        const orvoMetricsResult& result, std::string* why) {
#ifndef ORVO_CONSOLE_PLOTS
  (void)folder, (void)name, (void)tracker, (void)result;
  *why = "plots are not built in";
  return false;
#endif
  // A result without HOTA returns success with no files written.
  if (!(result.families & ORVO_METRICS_HOTA)) return true;  // the curves are HOTA's
  // Only HOTA's record goes along: its curves are all the plots draw.
  orvoMetricsResult hota;
  hota.families = ORVO_METRICS_HOTA;
  hota.hota = result.hota;
  const std::string record = orvo_metrics_record_text(hota);
  const std::string program = plot_program();
  int messages[2];
  // Both ends are close-on-exec. The dup2 onto standard error makes a descriptor without that
  // flag, so the child keeps only its standard error open on the pipe.
  if (pipe2(messages, O_CLOEXEC) != 0) {
    *why = "the plotting program could not be started: no pipe";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, messages[1], STDERR_FILENO);
  const char* const args[] = {program.c_str(), folder.c_str(), name.c_str(), tracker.c_str(), record.c_str(),
                              nullptr};
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char* const*>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never see end-of-file once the child exits.
  close(messages[1]);
  std::string said;
  char buffer[4096];
  // Reads the child's standard error until end-of-file, retrying on EINTR and stopping on any
  // other read error. Nothing is read when the spawn failed.
  for (ssize_t got; spawned == 0 && (got = read(messages[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) {
      said.append(buffer, static_cast<size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(messages[0]);
  if (spawned != 0) {
    *why = "the plotting program " + orvo_quoted(program) + " could not be started";
    return false;
  }
  int status = 0;
  // Retries waitpid while a signal interrupts it.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Any other outcome, including death by a signal, becomes a failure. Its message is the child's
  // last words with trailing line breaks removed, or a generic line when the child said nothing.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  *why = !said.empty() ? said
                       : "the plotting program " + orvo_quoted(program) + " failed on the plots of " +
                             orvo_quoted(name);
  return false;
}

namespace {

// The report's drawing, loaded once and kept for the process's life (the
// functions it hands out live in it). Null, said once on standard error,
// when the plug-in is missing: the report is then written without plots
// and thumbnails.
const orvoConsoleFigures* figures_plugin() {
  // A function-local static is initialised once, even with concurrent first calls. The folder of
  // the executable is tried first, then the plug-in folder beside it.
  static const orvoConsoleFigures* const loaded = []() -> const orvoConsoleFigures* {
#ifndef ORVO_CONSOLE_PLOTS
    return nullptr;
#else
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
    std::string tried;
    for (const std::filesystem::path& place :
         {folder / kOrvoConsoleFiguresFile, folder / ".." / ORVO_CONSOLE_PLUGIN_DIR / kOrvoConsoleFiguresFile}) {
      if (!tried.empty()) tried += " or ";
      tried += orvo_quoted(place.string());
      // RTLD_NOW resolves every symbol at load time, so a broken library fails here instead of at
      // a later call.
      void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) continue;
      using Entry = const orvoConsoleFigures* (*)();
      // A library without the entry symbol is skipped, and the next place is tried.
      if (const auto entry = reinterpret_cast<Entry>(dlsym(handle, kOrvoConsoleFiguresEntry))) return entry();
    }
    std::fprintf(stderr, "orvo-console: the report's plots and thumbnails need %s; the report has none\n",
                 tried.c_str());
    return nullptr;
#endif
  }();
  return loaded;
}

}  // namespace

// With no plug-in, a default-constructed orvoReportFigures is returned, and the report is written
// without plots.
orvoReportFigures report_plot_figures() {
  const orvoConsoleFigures* plugin = figures_plugin();
  return plugin ? plugin->plot_figures() : orvoReportFigures();
}

orvoReportPainter report_thumbnail_painter() {
  const orvoConsoleFigures* plugin = figures_plugin();
  return plugin ? plugin->thumbnail_painter() : orvoReportPainter();
}
