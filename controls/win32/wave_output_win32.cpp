#include "controls/win32/wave_output_win32.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace controls {

namespace {

constexpr DWORD kRate = 44100;
constexpr size_t kBufferFrames = kRate * kWaveBufferMs / 1000;

// An event the device signals as it hands a buffer back.
class Event {
  public:
    Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

// The open device. Closing it first takes back every buffer it still holds.
class WaveDevice {
  public:
    WaveDevice() = default;
    ~WaveDevice() { Close(); }
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    bool Open(HANDLE event) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kRate * 4;
        return waveOutOpen(&handle_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                           CALLBACK_EVENT) == MMSYSERR_NOERROR;
    }
    // Silences the device at once: the buffers queued come back done.
    void Reset() {
        if (handle_) waveOutReset(handle_);
    }
    void Close() {
        if (!handle_) return;
        waveOutReset(handle_);
        waveOutClose(handle_);
        handle_ = nullptr;
    }
    HWAVEOUT Get() const { return handle_; }

  private:
    HWAVEOUT handle_ = nullptr;
};

// A buffer prepared for the device, unprepared when it goes (after the device gave it back).
class WaveBuffer {
  public:
    WaveBuffer(HWAVEOUT device) : device_(device), samples_(kBufferFrames * 2) {
        header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
        header_.dwBufferLength = static_cast<DWORD>(samples_.size() * sizeof(int16_t));
        prepared_ = waveOutPrepareHeader(device_, &header_, sizeof header_) == MMSYSERR_NOERROR;
        // Free to be filled, as one the device has finished with.
        header_.dwFlags |= WHDR_DONE;
    }
    ~WaveBuffer() {
        if (prepared_) waveOutUnprepareHeader(device_, &header_, sizeof header_);
    }
    WaveBuffer(const WaveBuffer&) = delete;
    WaveBuffer& operator=(const WaveBuffer&) = delete;

    bool Prepared() const { return prepared_; }
    bool Free() const { return (header_.dwFlags & WHDR_DONE) != 0; }
    bool Queue(const AudioOutput::Pull& pull) {
        pull(samples_);
        header_.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        return waveOutWrite(device_, &header_, sizeof header_) == MMSYSERR_NOERROR;
    }

  private:
    HWAVEOUT device_;
    std::vector<int16_t> samples_;
    WAVEHDR header_{};
    bool prepared_ = false;
};

class WaveOutput final : public AudioOutput {
  public:
    ~WaveOutput() override { Stop(); }

    bool Start(Pull pull) override {
        Stop();
        if (!event_.Get()) return false;
        auto device = std::make_unique<WaveDevice>();
        if (!device->Open(event_.Get())) return false;
        std::vector<std::unique_ptr<WaveBuffer>> buffers;
        for (int i = 0; i < kWaveBuffers; ++i) {
            buffers.push_back(std::make_unique<WaveBuffer>(device->Get()));
            if (!buffers.back()->Prepared()) return false;
        }
        device_ = std::move(device);
        buffers_ = std::move(buffers);
        pull_ = std::move(pull);
        stopping_ = false;
        thread_ = std::thread([this] { Feed(); });
        return true;
    }

    void Stop() override {
        if (!thread_.joinable()) return;
        stopping_ = true;
        SetEvent(event_.Get());
        thread_.join();
        // The device gives every buffer back before they are unprepared, then closes.
        device_->Reset();
        buffers_.clear();
        device_.reset();
        pull_ = nullptr;
    }

  private:
    // The output's thread: refills each buffer the device handed back, then waits for the next.
    void Feed() {
        while (!stopping_) {
            for (auto& buffer : buffers_) {
                if (stopping_) return;
                if (buffer->Free() && !buffer->Queue(pull_)) return;  // the device went away
            }
            WaitForSingleObject(event_.Get(), INFINITE);
        }
    }

    Event event_;
    std::unique_ptr<WaveDevice> device_;
    std::vector<std::unique_ptr<WaveBuffer>> buffers_;
    Pull pull_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeWaveOutput() {
    return std::make_unique<WaveOutput>();
}

}  // namespace controls
