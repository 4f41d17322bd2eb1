#pragma once
// The followed channels' lists as files: importing an OPML file (the feed
// readers' format: `outline` elements whose xmlUrl holds a YouTube feed
// address) or YouTube's own export (CSV with the header "Channel Id,Channel
// Url,Channel Title"), and exporting OPML. Texts are UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

struct ChannelRef {
    std::string source, channel, title;
    bool operator==(const ChannelRef&) const = default;
};

struct ChannelFile {
    std::vector<ChannelRef> channels;  // in the file's order, each once
    std::string error;                 // why the file could not be read (UTF-8); empty when it was
};

// Reads either format (chosen by its content, not its name).
ChannelFile ReadChannelText(std::string_view text);
ChannelFile ReadChannelFile(const std::filesystem::path& file);

// The OPML document of `channels`: YouTube channels with their public feed
// address, the others with their source and id in attributes of their own,
// so that reading the file back gives every channel.
std::string ChannelsOpml(const std::vector<ChannelRef>& channels);

// The YouTube channel id in a feed address's channel_id parameter; empty
// when there is none.
std::string ChannelIdOfFeed(std::string_view address);

}  // namespace pelorin
