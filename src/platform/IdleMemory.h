#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace mv::platform {

// Memory the program holds only because it was busy a moment ago, given back once it rests.
//
// - Freed heap: the allocator keeps the pages of freed blocks (the start-up's reading and
//   painting leaves megabytes of them) until asked to give them back.
// - The pages of font files: the font library maps each font file whole and reads glyph
//   outlines from it. Once a glyph is drawn its image is kept in the text cache, so the file's
//   pages (several megabytes of each Chinese font) lie unused. They stay in the system's file
//   cache, shared with every other program using the font, and a glyph drawn later reads its
//   page from there again, without touching the disk.
//
// Read-only mappings only: their pages are always the file's own, so letting them go loses
// nothing.

// A read-only mapping of a font file in the process's address space.
struct FontFileMapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    QString path;

    bool operator==(const FontFileMapping&) const = default;
};

// The read-only mappings of font files among the lines of a /proc/<pid>/maps or smaps text; in
// smaps, those holding anonymous pages (written while they were writable) are left out.
std::vector<FontFileMapping> fontFileMappings(QByteArrayView maps);

// Gives back the freed heap and the pages of the process's font file mappings. Cheap (a read of
// /proc/self/smaps and a few system calls); call it when the program comes to rest, not in a loop.
void releaseIdleMemory();

} // namespace mv::platform
