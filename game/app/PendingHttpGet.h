#pragma once
// PendingHttpGet: an HTTP GET of the engine host that a routine waits for.
//
//   auto get = PendingHttpGet::Start(engine(), url, std::chrono::seconds(30));
//   co_await get.Done();
//   if (get.Result().IsSuccess()) ...
//
// The lambdas live in these plain functions, not in the routines: GCC 12 (Debian 12) mislays a
// local that a lambda inside a coroutine captures by value when a co_await operand captures it too.
// Without an HTTP client the answer is at once an error "no HTTP client".

#include "platform/engine/Engine.h"
#include "platform/engine/HttpGet.h"
#include "platform/engine/Routine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class PendingHttpGet {
public:
    static PendingHttpGet Start(Corvel::Engine& engine, const std::string& url, std::chrono::milliseconds timeout);

    Corvel::Wait Done() const;
    // The answer; valid once Done has passed.
    const Corvel::HttpGetResult& Result() const { return **result_; }
    // The request's error text, or "HTTP <status>" for an answer that is not a success.
    std::string ErrorText() const;

private:
    std::shared_ptr<std::optional<Corvel::HttpGetResult>> result_ =
        std::make_shared<std::optional<Corvel::HttpGetResult>>();
};
