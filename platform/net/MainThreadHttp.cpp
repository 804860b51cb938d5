#include "platform/net/MainThreadHttp.h"

#include <memory>

namespace Corvel {

void MainThreadHttp::Get(std::string url, std::chrono::milliseconds timeout, Callback done,
                         CancellationToken cancel) const {
    HttpOptions options;
    options.timeout = timeout;
    options.cancel = std::move(cancel);
    Dispatcher* dispatcher = dispatcher_;
    HttpClient().GetAsync(std::move(url), std::move(options),
                          [dispatcher, done = std::move(done)](HttpResponse response) {
                              auto shared = std::make_shared<HttpResponse>(std::move(response));
                              dispatcher->Post([done, shared] {
                                  if (done) done(*shared);
                              });
                          });
}

}  // namespace Corvel
