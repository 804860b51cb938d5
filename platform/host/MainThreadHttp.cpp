/*
 * Hands HTTP answers from the client over to the dispatcher's thread. The client's callback just
 * posts the response, and the caller's callback runs when the dispatcher gets to it. EngineHttpGet
 * goes through the same path and reduces the response to an HttpGetResult there.
 */
#include "platform/host/MainThreadHttp.h"

#include <memory>

namespace Corvel {

void MainThreadHttp::Get(std::string url, std::chrono::milliseconds timeout, Callback done,
                         CancellationToken cancel) const {
    HttpOptions options;
    options.timeout = timeout;
    options.cancel = std::move(cancel);
    // Copied so that the callback does not capture this: the MainThreadHttp may be a temporary
    // that is gone when the answer comes.
    Dispatcher* dispatcher = dispatcher_;
    HttpClient().GetAsync(std::move(url), std::move(options),
                          [dispatcher, done = std::move(done)](HttpResponse response) {
                              // Copies of the posted task share one response instead of copying
                              // its body.
                              auto shared = std::make_shared<HttpResponse>(std::move(response));
                              dispatcher->Post([done, shared] {
                                  if (done) done(*shared);
                              });
                          });
}

void EngineHttpGet::Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) {
    http_.Get(url, timeout, [done = std::move(done)](const HttpResponse& response) {
        HttpGetResult result;
        // A completed transfer passes on status and body and leaves error alone; a failed one sets
        // error alone.
        if (response.Completed()) {
            result.status = response.status;
            result.body = response.body;
        } else if (response.error == HttpError::Timeout) {
            result.error = "timeout";
        } else {
            result.error = response.errorText.empty() ? HttpErrorName(response.error) : response.errorText;
        }
        if (done) done(result);
    });
}

}  // namespace Corvel
