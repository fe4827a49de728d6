// Filter-graph and media-file helpers of the unit unOrvane_DSF_Util (kept in their own file so
// that the unit's timecode part builds without the media layer): finding pins, a file's video
// rate and length, and the tag of a special AVI file.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/graph/filter.h"

#include <string>

namespace orvane {

// The first pin of that direction whose connection state equals Connected, or null. A pin
// counts as unconnected exactly when ConnectedTo answers VFW_E_NOT_CONNECTED.
void GetFilterPin(BaseFilter *Filter, PinDirection Direction, bool Connected, BasePin *&Pin);

// The first pin of that direction whose first offered type has that major type, or null.
void GetFilterPinByMajorType(BaseFilter *Filter, PinDirection Direction, const Guid &MajorType,
                             BasePin *&Pin);

// True when the file has a video stream with a length; Duration (reference time) and
// FrameRate then describe the last such stream. Both keep their values on false.
bool GetVideoFileInfo(const std::string &FileName, RefTime &Duration, double &FrameRate);

// The tag of a special AVI: the text of its 'ORVA' chunk or, when that text is empty, of
// sample 0 of its first video stream; at most 1025 bytes are read. False with an empty Tag
// when the file has no such chunk or no text was found.
bool ReadAVIFileTag(const std::string &FileName, std::string &Tag);

// The DV file name between "<F>" and "</F>" of a tag; empty for a tag without "<F>".
std::string ExtractTagFileName(const std::string &Tag);

} // namespace orvane
