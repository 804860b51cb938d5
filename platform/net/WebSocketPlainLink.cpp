// The ws:// link: the WebSocket layer straight on TCP.
#include "platform/net/WebSocketBeastLink.h"

namespace Corvel::WebSocketLinks {

using PlainLink = BeastLink<boost::beast::tcp_stream>;

template <>
void PlainLink::StartSecureLayer() {
    Upgrade();
}

std::unique_ptr<Link> MakePlainLink(LinkOwner& owner, const ParsedUrl& url, const WebSocketClientOptions& options) {
    return std::make_unique<PlainLink>(owner, url, options);
}

}  // namespace Corvel::WebSocketLinks
