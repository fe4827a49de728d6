/* Orvane_Config.IOrvaneTransport: the automation interface of the Orvane control panel, for
 * native clients (C and C++). The interface file of the same name (.xml) beside this header
 * describes the methods; docs/automation.md (share/orvane/docs/) says what they do.
 *
 * Everything here is a plain value or a small inline function: no library to link. */
#ifndef ORVANE_CONFIG_IORVANETRANSPORT_H
#define ORVANE_CONFIG_IORVANETRANSPORT_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* Where the interface is: the session bus. */
#define ORVANE_BUS_NAME "Orvane_Config.OrvaneTransport"
#define ORVANE_OBJECT_PATH "/OrvaneTransport"
#define ORVANE_INTERFACE "Orvane_Config.IOrvaneTransport"

/* The methods and their input signatures. Every method answers with its result (i) first;
 * ID answers (ii): the result, then the new connection ID. */
#define ORVANE_METHOD_ID "ID"
#define ORVANE_SIGNATURE_ID "sssut"
#define ORVANE_METHOD_HALLO_AGAIN "HalloAgain"
#define ORVANE_SIGNATURE_HALLO_AGAIN "sssuti"
#define ORVANE_METHOD_BYE_BYE "ByeBye"
#define ORVANE_SIGNATURE_BYE_BYE "i"
#define ORVANE_METHOD_NEW_SEGMENT "NewSegment"
#define ORVANE_SIGNATURE_NEW_SEGMENT "ixxd"
#define ORVANE_METHOD_RECEIVE "Receive"
#define ORVANE_SIGNATURE_RECEIVE "ixxs"
#define ORVANE_METHOD_PLAY "Play"
#define ORVANE_SIGNATURE_PLAY "i"
#define ORVANE_METHOD_PAUSE "Pause"
#define ORVANE_SIGNATURE_PAUSE "i"
#define ORVANE_METHOD_STOP "Stop"
#define ORVANE_SIGNATURE_STOP "i"
#define ORVANE_METHOD_RUN "Run"
#define ORVANE_SIGNATURE_RUN "ix"
#define ORVANE_METHOD_SET_POSITIONS "SetPositions"
#define ORVANE_SIGNATURE_SET_POSITIONS "ixuxu"
#define ORVANE_METHOD_PUT_CURRENT_POSITION "put_CurrentPosition"
#define ORVANE_SIGNATURE_PUT_CURRENT_POSITION "id"
#define ORVANE_METHOD_END_OF_STREAM "EndOfStream"
#define ORVANE_SIGNATURE_END_OF_STREAM "i"

/* Results (the first out value, a signed 32-bit i). */
#define ORVANE_S_OK ((int32_t)0)
#define ORVANE_S_FALSE ((int32_t)1)                /* the ID names no connection of this caller */
#define ORVANE_E_INVALIDARG ((int32_t)-2147024809) /* 0x80070057: a text over the limit */
#define ORVANE_E_UNEXPECTED ((int32_t)-2147418113) /* 0x8000FFFF: failed inside, see the log */

/* The longest Desc, ConnType and AVIFileName, in bytes. */
#define ORVANE_MAX_TEXT 4096

/* Reference times: signed 64-bit counts of 100 ns. */
#define ORVANE_UNITS_PER_SECOND ((int64_t)10000000)
#define ORVANE_FRAME_TIME_PAL ((int64_t)400000)  /* 25 frames/s */
#define ORVANE_FRAME_TIME_NTSC ((int64_t)333667) /* 29.97 frames/s */

/* How the program rounds a time to a frame of its DV file: (T + F/2) / F * F, the division
 * truncating toward zero (so negative times round toward zero). */
static inline int64_t orvane_round_time(int64_t time, int64_t frame_time)
{
    return (
        int64_t)((uint64_t)((int64_t)((uint64_t)time + (uint64_t)(frame_time / 2)) / frame_time) *
                 (uint64_t)frame_time);
}

/* Liveness: while connected, the client holds flock(LOCK_EX) on the file
 * <folder>/OrvaneFilterConnectionN<ID>, the folder being $XDG_RUNTIME_DIR/orvane, or
 * /tmp/orvane-<uid> when XDG_RUNTIME_DIR is unset or not absolute. The program checks every
 * ORVANE_LIVENESS_CHECK_MS per connection, the first time that long after the hello. */
#define ORVANE_LOCK_FOLDER_NAME "orvane"
#define ORVANE_LOCK_FALLBACK_PREFIX "/tmp/orvane-"
#define ORVANE_LOCK_FILE_PREFIX "OrvaneFilterConnectionN"
#define ORVANE_LIVENESS_CHECK_MS 2000
#define ORVANE_LOCK_PATH_MAX 4096

/* Writes the lock file's path for ID into Path (Size bytes) and makes its folder (mode 0700)
 * when it is missing. Returns the path's length, or -1 when it does not fit or the folder
 * cannot be made. */
static inline int orvane_lock_path(char *path, size_t size, int32_t id)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    char folder[ORVANE_LOCK_PATH_MAX];
    int n;
    if (runtime && runtime[0] == '/')
        n = snprintf(folder, sizeof folder, "%s/%s", runtime, ORVANE_LOCK_FOLDER_NAME);
    else
        n = snprintf(folder, sizeof folder, "%s%u", ORVANE_LOCK_FALLBACK_PREFIX,
                     (unsigned)getuid());
    if (n < 0 || (size_t)n >= sizeof folder)
        return -1;
    if (mkdir(folder, 0700) != 0 && errno != EEXIST)
        return -1;
    n = snprintf(path, size, "%s/%s%ld", folder, ORVANE_LOCK_FILE_PREFIX, (long)id);
    return n < 0 || (size_t)n >= size ? -1 : n;
}

#endif
