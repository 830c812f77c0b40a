#pragma once
// The top level of a document or package and its files on disk.
//
// The kind written or read is the scene's m_fileKind: "mrpak" selects the package items
// (materials, models and sounds), anything else the document items.
#include <filesystem>
#include <string>
#include <vector>

#include "scene/Archive.h"
#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace scene {

// Writes or reads rows, format version, scene, each row and (package only) the sounds.
// sounds may be null when there is no sound bank; a package then stores no sounds.
void SerializeDocument(CArchive& ar, DOrezErodoz3O& scene, RowList& rows,
                       std::vector<CWavData>* sounds);

// Reads a whole file into the scene and rows. Throws ArchiveError for a damaged file and
// std::system_error when it cannot be opened. onModelRead, when given, is called with each
// package model's index as soon as that model has been read (see CArchive::OnModelRead).
void LoadDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds, CArchive::ModelRead onModelRead = {});

// Writes the scene and rows to path. The bytes go to a temporary file beside it that replaces
// the old file only once everything was written and flushed; on any failure the old file stays
// as it was and std::system_error is thrown.
void SaveDocumentFile(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows,
                      std::vector<CWavData>* sounds);

// SaveDocumentFile for a thread beside the window's: the same bytes, but the process-wide format
// version (which an open on the window's thread reads and sets) is left alone.
void SaveDocumentFileAside(const std::filesystem::path& path, DOrezErodoz3O& scene, RowList& rows);

// Reads a file's bytes; std::system_error when it cannot be opened or read.
platform::ByteBuffer ReadFileBytes(const std::filesystem::path& path);
// Replaces path with bytes through a temporary file beside it.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The file kind from an extension: "mrpak" for .mrpak (any case), else "varirer".
std::u16string FileKindForPath(const std::filesystem::path& path);

}  // namespace scene
