/*
 * Forwards piece writes to the device link and performs the common button-slot assignment. Each
 * LinkPieceWriter method passes its write to the link and returns it through Reported.
 * WriteKeySlot checks the 1-based profile and button, parses the code text and updates the image.
 * It sends the slot only when no device read is in progress.
 */
#include "config/page_context.h"

#include "device/device_link.h"
#include "keys/codes.h"

namespace kelv::config {

bool LinkPieceWriter::WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1,
                                          std::uint8_t d2, std::uint8_t count) {
    return Reported(link_.WriteParameterPiece(offset, d0, d1, d2, count));
}

bool LinkPieceWriter::WriteProfilePiece(std::uint8_t offset, std::uint8_t b0, std::uint8_t b1,
                                        std::uint8_t b2, std::uint8_t b3) {
    return Reported(link_.WriteProfilePiece(offset, b0, b1, b2, b3));
}

bool WriteKeySlot(PageContext& context, int p, int k, std::string_view code) {
    // Profile and button are 1-based here and converted to 0-based below.
    if (p < 1 || p > kProfileCount || k < 1 || k > kKeySlotCount) return false;
    const auto bytes = keys::ParseCodeText(code);
    if (!bytes) return false;
    context.Image().SetKeySlot(p - 1, k - 1, *bytes);
    // During a device read the image is updated but nothing is sent.
    if (context.ReadingDevice()) return true;
    const auto offset = static_cast<std::uint8_t>(profile::KeySlotOffset(p - 1, k - 1));
    // The write's result is dropped, so true means the image changed, not that the mouse took it.
    context.Pieces().WriteProfilePiece(offset, (*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]);
    return true;
}

}  // namespace kelv::config
