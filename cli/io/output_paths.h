// Checks of output names made before any work, so that a run never reads a whole recording
// only to find that it cannot write, and never writes over what it reads.
#pragma once

#include <string>
#include <vector>

namespace modhost {

// The output can be made: it is not a folder or another kind of file than a regular one, and
// its folder exists and can be written to. CliError naming the output and the problem.
void CheckOutputPath(const std::string& output);

// No output is the same file as an input, and no two outputs are the same file, however they
// are spelled (links included: files are compared by device and inode). CliError naming both.
void CheckDistinctFiles(const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs);

// The same for a batch: inputs[r] is written to outputs[r]. No output is any recording of the
// batch, and no two recordings (nor two outputs of one) write the same file. CliError naming
// the output and both recordings.
void CheckBatchFiles(const std::vector<std::string>& inputs,
                     const std::vector<std::vector<std::string>>& outputs);

// For each of the batch's recordings, whether another recording's outputs name the same file
// (by device and inode, however spelled): inputs[r] is written to outputs[r].
std::vector<bool> WrittenForAnother(const std::vector<std::string>& inputs,
                                    const std::vector<std::vector<std::string>>& outputs);

}  // namespace modhost
