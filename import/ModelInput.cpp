#include "import/ModelInput.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "import/FileLookup.h"
#include "platform/Paths.h"

namespace importer {

namespace {

// A document larger than this is counted by its own size alone: its data is inside it.
constexpr std::uintmax_t kLargestScannedDocument = 64u << 20;

// The strings that follow each "uri" key of a JSON text, read up to their closing quote (escapes
// kept as they are: a name with escapes is rare and only counts less).
std::vector<std::string> UriStrings(std::string_view json) {
  std::vector<std::string> uris;
  constexpr std::string_view kKey = "\"uri\"";
  for (std::size_t at = json.find(kKey); at != std::string_view::npos;
       at = json.find(kKey, at + kKey.size())) {
    std::size_t p = at + kKey.size();
    while (p < json.size() && (json[p] == ' ' || json[p] == '\t' || json[p] == '\r' ||
                               json[p] == '\n' || json[p] == ':')) {
      ++p;
    }
    if (p >= json.size() || json[p] != '"') continue;
    const std::size_t end = json.find('"', p + 1);
    if (end == std::string_view::npos) break;
    uris.emplace_back(json.substr(p + 1, end - p - 1));
  }
  return uris;
}

// Whether file lies inside folder once symbolic links are resolved.
bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto r = real.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++r) {
    if (b->empty()) continue;  // a trailing separator
    if (r == real.end() || *r != *b) return false;
  }
  return true;
}

}  // namespace

std::uint64_t ModelInputBytes(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return 0;
  std::uint64_t total = size;
  if (platform::ExtensionLower(file) != "gltf" || size > kLargestScannedDocument) return total;
  std::ifstream in(file, std::ios::binary);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  std::vector<std::filesystem::path> counted;
  for (const std::string& uri : UriStrings(json)) {
    if (uri.rfind("data:", 0) == 0 || uri.empty()) continue;
    const std::filesystem::path named = FindFileIgnoringCase(folder / uri);
    if (!Inside(named, folder) || !IsRegularFile(named)) continue;
    const std::filesystem::path normal = named.lexically_normal();
    if (std::find(counted.begin(), counted.end(), normal) != counted.end()) continue;
    counted.push_back(normal);
    const std::uintmax_t bytes = std::filesystem::file_size(named, ec);
    if (!ec) total += bytes;
  }
  return total;
}

}  // namespace importer
