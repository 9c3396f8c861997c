#pragma once

// Latin-1 for the X11 STRING and TEXT targets, made chunk by chunk as a text
// goes out, so a list of hundreds of megabytes never exists twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlo::os {

// UTF-8 to Latin-1, appended to `out`: code points above U+00FF and
// malformed bytes become '?'. ‹caf\xC3\xA9 \xE2\x82\xAC› -> ‹caf\xE9 ?›.
void AppendLatin1(std::string_view utf8, std::string& out);

// Where a chunk of at most `max` bytes of `utf8` from `from` on ends without
// cutting a UTF-8 sequence in two, so that chunks convert as the whole text
// would. `max` of 4 or more always makes progress.
//   "a\xC3\xA9b", from 0, max 2 -> 1 (not between \xC3 and \xA9)
std::size_t Latin1ChunkEnd(std::string_view utf8, std::size_t from, std::size_t max);

// The next chunk of a text sent piece by piece: at most `max` bytes of `utf8`
// from `offset` on, as they are or, with `latin1`, converted into `scratch`.
// Moves `offset` past what it took; at the end the chunk is empty.
//   "caf\xC3\xA9", latin1, max 4, offset 0 -> "caf", offset 3
std::string_view NextTextChunk(std::string_view utf8, bool latin1, std::size_t max,
                               std::size_t& offset, std::string& scratch);

// The chunk size for a connection whose requests take at most
// `maxRequestBytes`: room for a request's header, and no more than 1 MiB so
// that any reader copes.
std::size_t TextChunkSize(std::size_t maxRequestBytes);

// A lower bound of the bytes a text of `size` bytes sends, announced before
// the first chunk: its Latin-1 is at least a quarter of its UTF-8.
std::uint32_t TextSizeLowerBound(std::size_t size, bool latin1);

}  // namespace tamberlo::os
