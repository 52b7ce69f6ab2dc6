/*
 * Reads the quoted includes of every .h and .cpp file under the given folders into a map, then
 * checks that map against the layer rules. readIncludeGraph scans each file line by line through
 * quotedInclude. layeringFaults makes one pass over the map that builds two graphs: components (a
 * path without its extension) and single files. The same pass reports platform-to-program and
 * program-to-program includes and gathers the machine's devices. A second pass then flags devices
 * that include the machine, and cycles (Tarjan's algorithm) reports each group in either graph
 * that reaches itself.
 */
#include "tools/layering/include_graph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

namespace layering {
namespace {

// Checked in order by programOf, which returns the first matching prefix, or an empty string for
// files outside every program.
const std::vector<std::string> kPrograms = {"fonts/", "setup/", "capture/"};
constexpr const char* kPlatform = "platform/";
// A component name without extension, compared against componentOf results.
constexpr const char* kMachine = "platform/machine/machine";

bool startsWith(const std::string& s, const std::string& prefix) {
  // rfind from position 0 can match only at the start, so this is a prefix test.
  return s.rfind(prefix, 0) == 0;
}

std::string programOf(const std::string& file) {
  for (const auto& p : kPrograms)
    if (startsWith(file, p)) return p;
  return {};
}

// The file named by `#include "..."` on this line, if any.
std::optional<std::string> quotedInclude(std::string_view line) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  // Skips "include"; for example, `  #  include "a/b.h" // x` yields a/b.h.
  line.remove_prefix(7);
  skipBlanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const auto end = line.find('"');
  // A line with no closing quote names nothing.
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, end));
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

}  // namespace

IncludeGraph readIncludeGraph(const std::filesystem::path& root,
                              const std::vector<std::string>& folders) {
  IncludeGraph graph;
  for (const auto& folder : folders) {
    // Absent folders are skipped, so the iterator is never opened on a missing path.
    if (!std::filesystem::exists(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      // operator[] adds the file even when it has no includes; keys are root-relative with '/'
      // separators.
      auto& includes = graph[entry.path().lexically_relative(root).generic_string()];
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);)
        if (auto name = quotedInclude(line)) includes.push_back(std::move(*name));
    }
  }
  return graph;
}

std::string componentOf(const std::string& file) {
  const auto dot = file.rfind('.');
  const auto slash = file.rfind('/');
  // "platform/machine/machine.h" becomes "platform/machine/machine", while "a.b/c" stays whole
  // because its last dot comes before the last slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
  return file.substr(0, dot);
}

std::vector<std::vector<std::string>> cycles(const ComponentGraph& edges) {
  // Tarjan's strongly connected components.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> on_stack;
  std::vector<std::vector<std::string>> found;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    // index holds discovery order; low holds the smallest index reachable while the walk is still
    // on the stack.
    index[v] = low[v] = next++;
    stack.push_back(v);
    on_stack.insert(v);
    if (auto it = edges.find(v); it != edges.end()) {
      for (const auto& w : it->second) {
        if (!index.contains(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (on_stack.contains(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    // Only a component's root has low equal to index, so everything above it on the stack belongs
    // to its group.
    if (low[v] != index[v]) return;
    std::vector<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      on_stack.erase(w);
      group.push_back(w);
    } while (w != v);
    // Single members are dropped, so only groups of two or more are reported.
    if (group.size() > 1) {
      std::sort(group.begin(), group.end());
      found.push_back(std::move(group));
    }
  };
  // Only keys start a walk; targets without outgoing edges are reached through recursion.
  for (const auto& [v, _] : edges)
    if (!index.contains(v)) visit(v);
  return found;
}

std::vector<std::string> layeringFaults(const IncludeGraph& graph) {
  std::vector<std::string> faults;
  ComponentGraph components, headers;
  std::set<std::string> devices;
  for (const auto& [file, includes] : graph) {
    const bool in_platform = startsWith(file, kPlatform);
    const std::string program = programOf(file);
    for (const auto& inc : includes) {
      headers[file].insert(inc);
      const std::string from = componentOf(file), to = componentOf(inc);
      // A header and its source share a component, so edges between them are left out.
      if (from != to) components[from].insert(to);
      // A device is a platform component that the machine component itself includes.
      if (in_platform && startsWith(inc, kPlatform) && from == kMachine && to != kMachine)
        devices.insert(to);
      const std::string included_program = programOf(inc);
      if (in_platform && !included_program.empty())
        faults.push_back(file + " includes " + inc + ": the platform sits below the programs");
      if (!program.empty() && !included_program.empty() && program != included_program)
        faults.push_back(file + " includes " + inc +
                         ": a program includes another program's header");
    }
  }
  // A second pass is needed because devices is complete only once the first loop ends.
  for (const auto& [file, includes] : graph) {
    if (!devices.contains(componentOf(file))) continue;
    for (const auto& inc : includes)
      if (componentOf(inc) == kMachine)
        faults.push_back(file + " includes " + inc +
                         ": a device depends on the machine that owns it");
  }
  for (const auto& group : cycles(components))
    faults.push_back("include cycle among " + joined(group));
  for (const auto& group : cycles(headers))
    faults.push_back("header include cycle among " + joined(group));
  return faults;
}

}  // namespace layering
