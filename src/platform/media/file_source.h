// The file source of a filter graph: one output pin that stands for a file's byte stream
// (MEDIATYPE_Stream, with MEDIASUBTYPE_Avi for a RIFF 'AVI ' file). It pushes nothing; the
// parser connected to it reads the file itself by name.
#pragma once

#include "platform/graph/filter.h"

#include <memory>
#include <string>

namespace orvane::media {

class FileSourceFilter : public BaseFilter {
public:
    // S_OK and the filter, or the Win32 error of the file as a result (2: file not found).
    static HRESULT Create(const std::string &FileName, FilterPtr &Filter);
    ~FileSourceFilter() override;

    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override;
    const std::string &FileName() const { return fileName_; }

private:
    FileSourceFilter(std::string FileName, bool IsAvi);
    class OutputPin;

    CritSec filterLock_;
    std::string fileName_;
    std::unique_ptr<OutputPin> pin_;
};

} // namespace orvane::media
