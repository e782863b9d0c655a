// orvo-console batch: every tracker on every sequence of a MOTChallenge
// benchmark, in parallel, with the reference evaluator's result files.
#pragma once

// argv[0] is "batch". Returns the process exit status.
int batch_main(int argc, char** argv);
