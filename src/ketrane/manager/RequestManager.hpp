#pragma once
// Sends HTTP requests and hands their answers back, keyed by URL: each URL
// has a loader of its own and an optional callback, and every answer and
// every failure is also sent as an event naming the URL ("complete" as a
// RequestEvent, "ioError" as a RequestIOErrorEvent).
//
// The maps belong to the class, so every manager sees the same loaders (in
// the current runtime, whose life they share); a URL's events come from the
// manager that made its current loader.
//
// Each request has a time-out of `delay` ms on the loop's clock, from the
// request to its answer or failure. When it runs out, the URL's requests are
// cancelled and one "ioError" with the text "time up" is sent: no answer
// can follow it, and a request that has answered is never reported as failed.
//
// Make managers with make<RequestManager>() (its handlers hold it weakly).

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "ketrane/utils/RevDictionary.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/EventDispatcher.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/net/URLLoader.hpp"

namespace ketrane::manager {

class RequestManager : public platform::EventDispatcher {
    PLATFORM_REFLECTED(RequestManager)
public:
    static constexpr const char* FORM_CONTENT = "application/x-www-form-urlencoded";
    static constexpr const char* JSON_CONTENT = "application/json";
    static constexpr double DEFAULT_DELAY = 10000;
    static constexpr const char* TIME_UP = "time up";

    RequestManager() = default;

    // Form content: each entry of data becomes one variable (the query of a
    // GET, the body of a POST). JSON content: a POST's body is the JSON text
    // of data; a GET sends no data. Any other content type sends no data.
    // callBack gets the RequestEvent of the URL's answer; it replaces the
    // URL's earlier one, and an empty one clears it. A delay that is not a
    // positive number means no time-out.
    std::shared_ptr<platform::URLLoader> sendRequest(const platform::Value& data, const std::string& url,
                                                     const std::string& method = "POST", double delay = DEFAULT_DELAY,
                                                     const std::string& contentType = FORM_CONTENT,
                                                     const platform::Callback& callBack = {});
    void post(const std::string& url, const platform::Value& data = nullptr, const platform::Callback& callBack = {},
              const std::string& contentType = FORM_CONTENT);
    bool hasLoader(const std::string& url) const;
    // Null when the URL has none.
    std::shared_ptr<platform::URLLoader> getLoader(const std::string& url) const;
    // A new loader for the URL, replacing its entry; an older loader stays
    // subscribed and still reports under the URL.
    std::shared_ptr<platform::URLLoader> createLoader(const std::string& url);
    // Cancels the URL's request and its time-out, and forgets its loader;
    // nothing more is sent for it. A URL without a loader is left alone.
    void destroyLoader(const std::string& url);

private:
    void onComplete(const std::shared_ptr<platform::Event>& event);
    void onError(const std::shared_ptr<platform::IOErrorEvent>& event);
    void onTimeUp(const std::shared_ptr<platform::Event>& event);
    void startTimer(const std::string& url, double delay);
    void stopTimer(const std::string& url);
    // The URL of the loader that sent the event; "" when unknown.
    static std::string urlOf(const std::shared_ptr<platform::Event>& event);

    using LoaderDic = std::unordered_map<std::string, std::shared_ptr<platform::URLLoader>>;
    using LoaderRevDic = std::map<std::shared_ptr<platform::URLLoader>, std::string>;
    using CallBackDic = std::unordered_map<std::string, platform::Callback>;
    struct Tables;
    static Tables& tables();
    static LoaderDic& _loaderDic();
    static LoaderRevDic& _loaderRevDic();
    static CallBackDic& _callBackDic();
    // URL <-> its time-out timer.
    static utils::RevDictionary& _timerDic();
};

}  // namespace ketrane::manager
