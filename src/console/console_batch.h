// orvo-console batch: every tracker on every sequence of a MOTChallenge
// benchmark, in parallel, with the reference evaluator's result files.
#pragma once

// argv[0] is "batch". Returns the process exit status.
int batch_main(int argc, char** argv);
// orvo-console combine: the per-sequence result files of batch's shards as
// the tables and files of one batch run. argv[0] is "combine".
int combine_main(int argc, char** argv);
