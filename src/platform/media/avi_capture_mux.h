// The capture's AVI multiplexer and file writer in one renderer: DV frames in, a DV AVI file
// out (OpenDML past 1 GiB).
//
// "Input 01" takes interleaved DV (a Type-1 file) or DV video (Type-2); "Input 02" takes the
// PCM audio that goes with the video. Audio arrives before its frame (the DV splitter sends it
// so) and is written right after the frame.
//
// Receive only puts the frame into a bounded queue and returns: a writer thread of the mux's
// own writes the file, so a disk that stalls never holds up the device. The queue keeps the
// video sample itself, so the sender's allocator must have buffers to spare for as long as the
// writer waits (the capture pin's pool grows for it); Type-2 audio is copied. When the queue is
// full the frame is dropped, counted, and reported through the drop report; the capture goes on.
// Each frame is handed to the system as it is written, so a process killed at any moment
// leaves every frame written before in the file.
//
// The file is created when the mux is made, never over an existing file. A write error (a full
// disk, a size limit, an I/O error) refuses that frame and every later one: Receive returns
// the error, the graph hears EC_ERRORABORT, and Fault() holds it until the owner closes the
// file. Whatever a write throws ends the writing the same way, with E_UNEXPECTED (the log
// has what was thrown). Receive runs on the streaming thread; Drain, Close and Discard on the
// owner's thread once the graph is stopped.
#pragma once

#include "platform/graph/filter.h"
#include "platform/media/capture_queue.h"
#include "platform/media/dv_avi_writer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane::media {

// The errno of a failed file operation as a result code (ERROR_DISK_FULL for ENOSPC and
// EFBIG, ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED, ...).
HRESULT HResultFromErrno(int Errno);

class AviCaptureMux : public BaseFilter {
public:
    // Free space a new file needs: its headers and index room and a PAL frame, with room over.
    static constexpr uint64_t kMinFreeSpace = 512 * 1024;
    // Creates the file exclusively; on failure Mux stays null and the result says why (a disk
    // with less than kMinFreeSpace free counts as full).
    static HRESULT Create(const std::string &FileName, std::shared_ptr<AviCaptureMux> &Mux,
                          uint64_t RiffLimit = AviWriter::kDefaultRiffLimit,
                          size_t QueueLimit = CaptureQueue::kDefaultLimit);
    ~AviCaptureMux() override;

    int GetPinCount() override { return 2; }
    BasePin *GetPin(int Index) override;
    uint32_t GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    const std::string &FileName() const { return fileName_; }
    // Frames in the file so far.
    uint32_t Frames() const { return frames_.load(); }
    // The first write error, S_OK while there is none.
    HRESULT Fault() const { return fault_.load(); }
    // Frames dropped because the queue was full (the disk too slow).
    uint32_t Dropped() const { return dropped_.load(); }

    // Set before the graph runs. DropReport runs on the streaming thread for each dropped
    // frame. BeforeWrite runs on the writer thread before frame n (0-based, counting the frames
    // taken from the queue) is written: a test holds it there as a slow disk holds a write.
    void SetDropReport(std::function<void()> DropReport) { dropReport_ = std::move(DropReport); }
    void SetBeforeWrite(std::function<void(uint32_t)> BeforeWrite)
    {
        beforeWrite_ = std::move(BeforeWrite);
    }

    // Waits until the writer has written every queued frame (or met a write error) and ends
    // it; later frames are refused.
    void Drain();
    // Drains, then finishes the file (indexes and final headers); after a write error, as much
    // as the disk takes. True when the file is complete.
    bool Close();
    // Forgets the queue, closes and deletes the file.
    void Discard();

private:
    class Input;
    AviCaptureMux(std::string FileName, uint64_t RiffLimit, size_t QueueLimit);
    HRESULT ReceiveFrame(const SamplePtr &Sample);
    void ReceiveAudio(const SamplePtr &Sample);
    void WriteLoop();
    void WriteFrame(const CaptureQueue::Frame &F);
    void SetFault(HRESULT Fault);

    CritSec lock_;
    std::string fileName_;
    std::unique_ptr<Input> video_, audio_;
    std::unique_ptr<DvAviWriter> writer_; // the writer thread's until it is joined
    bool type2_ = false;                  // the writer thread's
    std::vector<int16_t> pending_;        // the audio of the next frame (streaming thread)
    size_t pendingPairs_ = 0;
    std::atomic<uint32_t> frames_{0};
    std::atomic<uint32_t> dropped_{0};
    std::atomic<HRESULT> fault_{S_OK};
    bool closed_ = false;
    uint64_t riffLimit_;
    std::function<void()> dropReport_;
    std::function<void(uint32_t)> beforeWrite_;
    CaptureQueue queue_;
    std::thread thread_; // the writer
};

} // namespace orvane::media
