// Byte streams for the XML document classes: a memory stream and a file stream over a POSIX
// descriptor. Positions and sizes are byte counts from the start of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvane {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// "Cannot open file <name>"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// "Cannot create file <name>"
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// "Stream read error"
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// "Stream write error"
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to Count bytes; returns how many were read (0 at the end). Throws EReadError.
    virtual size_t Read(void *Buffer, size_t Count) = 0;
    // Writes up to Count bytes; returns how many were taken.
    virtual size_t Write(const void *Buffer, size_t Count) = 0;
    // Returns the new position. A position before the start is clamped to 0.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
    int64_t Size();
    // Writes all of Count bytes or throws EWriteError("Stream write error").
    void WriteBuffer(const void *Buffer, size_t Count);
    void WriteString(const std::string &S) { WriteBuffer(S.data(), S.size()); }
};

class TStringStream : public TStream {
public:
    explicit TStringStream(std::string Data = {}) : FData(std::move(Data)) {}
    size_t Read(void *Buffer, size_t Count) override;
    size_t Write(const void *Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    const std::string &DataString() const { return FData; }

private:
    std::string FData;
    size_t FPos = 0;
};

// Owns its descriptor and closes it on destruction.
class TFileStream : public TStream {
public:
    // Opens an existing regular file for reading; anything else (a folder, a device, a pipe)
    // raises EFOpenError, so a reader never blocks on or reads from a special file.
    static TFileStream OpenRead(const std::string &FileName);
    explicit TFileStream(int Fd) : FFd(Fd) {}
    TFileStream(TFileStream &&Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
    TFileStream &operator=(TFileStream &&) = delete;
    ~TFileStream() override;

    size_t Read(void *Buffer, size_t Count) override;
    size_t Write(const void *Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int Handle() const { return FFd; }
    // Closes now and reports whether everything written reached the file.
    bool Close();

private:
    int FFd;
};

} // namespace orvane
