// The #include "..." graph of the source tree, read from the files themselves, and the rules
// its layers keep.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layering {

// Source file (path from the root, '/' separated) -> the quoted includes it names.
using IncludeGraph = std::map<std::string, std::vector<std::string>>;

// The .h and .cpp files under these folders of `root`.
IncludeGraph readIncludeGraph(const std::filesystem::path& root,
                              const std::vector<std::string>& folders);

// A header and its source file are one component, named by the path without extension.
std::string componentOf(const std::string& file);

using ComponentGraph = std::map<std::string, std::set<std::string>>;

// The groups of components that reach one another (each sorted, each more than one).
std::vector<std::vector<std::string>> cycles(const ComponentGraph& edges);

// Every breach of the layers, one line each; empty when the tree keeps them:
// - no two components (a header and its source file) include each other, directly or through
//   others, anywhere in the tree;
// - a device (a component the machine includes) never includes the machine;
// - platform/ includes nothing of the programs, and the programs (fonts/, setup/, capture/)
//   never include one another;
// - no header includes itself through others.
std::vector<std::string> layeringFaults(const IncludeGraph& graph);

}  // namespace layering
