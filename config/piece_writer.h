// Single changes of a page reach the mouse as piece writes into one of its two sections. Page
// controllers send them through this interface so that tests can record them instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kelv::device {
class DeviceLink;
}

namespace kelv::config {

class PieceWriter {
  public:
    virtual ~PieceWriter() = default;
    // `count` (1..3) bytes d0.. at `offset` of the parameter section. False: not accepted,
    // or no mouse; callers do not retry.
    virtual bool WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1,
                                     std::uint8_t d2, std::uint8_t count) = 0;
    // Four bytes at `offset` of the profile section (one key slot).
    virtual bool WriteProfilePiece(std::uint8_t offset, std::uint8_t b0, std::uint8_t b1,
                                   std::uint8_t b2, std::uint8_t b3) = 0;
};

// The mouse's writes: busy pop-up, the report, and the 100 ms the mouse needs to store it.
// `onResult` hears whether each write was accepted (kelvctl counts refusals, the window says
// them).
class LinkPieceWriter : public PieceWriter {
  public:
    explicit LinkPieceWriter(device::DeviceLink& link,
                             std::function<void(bool accepted)> onResult = {})
        : link_(link), onResult_(std::move(onResult)) {}
    bool WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1, std::uint8_t d2,
                             std::uint8_t count) override;
    bool WriteProfilePiece(std::uint8_t offset, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                           std::uint8_t b3) override;

  private:
    bool Reported(bool accepted) {
        if (onResult_) onResult_(accepted);
        return accepted;
    }
    device::DeviceLink& link_;
    std::function<void(bool accepted)> onResult_;
};

// Remembers every write, in order, and answers `accept`.
class RecordingPieceWriter : public PieceWriter {
  public:
    struct Piece {
        int section = 0;  // 0 parameter, 1 profile
        std::uint8_t offset = 0;
        std::array<std::uint8_t, 4> bytes{};  // parameter pieces: d0, d1, d2, count
        friend bool operator==(const Piece&, const Piece&) = default;
    };
    bool WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1, std::uint8_t d2,
                             std::uint8_t count) override {
        return Record({0, offset, {d0, d1, d2, count}});
    }
    bool WriteProfilePiece(std::uint8_t offset, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                           std::uint8_t b3) override {
        return Record({1, offset, {b0, b1, b2, b3}});
    }
    std::vector<Piece> pieces;
    bool accept = true;
    std::function<void()> onWrite;  // runs inside each write, as the window's pump would

  private:
    bool Record(const Piece& piece) {
        pieces.push_back(piece);
        if (onWrite) onWrite();
        return accept;
    }
};

}  // namespace kelv::config
