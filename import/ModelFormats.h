#pragma once
// The model files the suite reads: one table of extensions, each with the name its files go by in
// the import dialog's filter and how it is read. Every list of model formats (the import
// dialog's filter, the drop handler, the command-line tool's help, the messages, the help page)
// is made from this table.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace importer {

enum class ModelReader {
  InProcess,      // our own MQO text reader, in the asking process
  ReaderProcess,  // converted through Assimp by the guarded reader process
};

struct ModelFormat {
  std::string_view extension;  // lower case, without the dot
  std::u16string_view name;    // the file filter's name; formats of one name share an entry
  ModelReader reader;
};

// Every format, in the order the filter and the lists show them.
std::span<const ModelFormat> ModelFormats();

// The format of the file's extension (any letter case), or null when the suite reads no such file.
const ModelFormat* FindModelFormat(const std::filesystem::path& file);

// True when the file's extension (any letter case) is one the MQO reader takes: mqo, mrba.
bool IsMqoFileName(const std::filesystem::path& file);
// True when the file's extension is one of the formats read by the reader process.
bool IsSceneFileName(const std::filesystem::path& file);
// Either of the two.
bool IsModelFileName(const std::filesystem::path& file);

// The extensions joined with separator, each after prefix: ("*.", " ") gives "*.mqo *.mrba ...",
// (".", " ") gives ".mqo .mrba ...".
std::string ModelExtensionList(std::string_view prefix, std::string_view separator);

// The file dialog's filter in Qt's form: "対応している全ての形式(*.mqo ...)", then one entry per
// format name with its patterns, joined by ";;".
std::u16string ModelFileFilter();

}  // namespace importer
