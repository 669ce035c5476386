#pragma once
// One row of the capture list: the row's own text is its status, the sub-items hold the movie and
// its frame settings as decimal texts. The list is the only store of rows.

#include <cstdint>
#include <string>

namespace capture {

inline constexpr int kMoviePathColumn = 1;
inline constexpr int kFrameCountColumn = 2;
inline constexpr int kFirstFrameColumn = 3;
inline constexpr int kLastFrameColumn = 4;
inline constexpr int kIntervalColumn = 5;

inline constexpr wchar_t kStatusReady[] = L"就绪";
inline constexpr wchar_t kStatusCapturing[] = L"截取中...";
inline constexpr wchar_t kStatusDone[] = L"成功";
inline constexpr wchar_t kStatusFailed[] = L"失败";

// A failed row's status: "失败" and, after a colon, the cause, which names the file.
std::wstring FailedText(const std::wstring& cause);

// The frame number a text stands for: its leading number rounded half to even, as a 16-bit
// signed value; 0 when it has none or the number does not fit.
int16_t FrameNumber(const std::wstring& text);

// "共有 n 个项目"
std::wstring ItemCountText(int n);

}  // namespace capture
