/*
 * Pairs each URL with one loader and one time-out timer, and turns what they report into events
 * that name the URL. sendRequest makes both on the URL's first use, loads the request, stores or
 * clears the callback and starts the timer. Whichever comes first, the answer, the failure or the
 * time-out, its handler finds the URL again through a reverse map, since the platform's events
 * carry only their sender. The maps live in the current runtime's Tables, so managers share them,
 * while the handlers are bound to the manager that called createLoader.
 */
#include "ketrane/manager/RequestManager.hpp"

#include <cctype>
#include <cmath>

#include "ketrane/events/RequestEvent.hpp"
#include "ketrane/events/RequestIOErrorEvent.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Json.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/net/HttpClient.hpp"

namespace ketrane::manager {

using events::RequestEvent;
using events::RequestIOErrorEvent;
using platform::Callback;
using platform::make;
using platform::Timer;
using platform::TimerEvent;
using platform::URLLoader;
using platform::URLRequest;
using platform::Value;

namespace {

// The data as the request carries it for the content type.
Value attachedData(const Value& data, const std::string& method, const std::string& contentType) {
    if (contentType == RequestManager::FORM_CONTENT) {
        // Null data still yields an object, only without variables, so a form request has the same
        // kind of data with or without entries.
        auto variables = platform::makeObject();
        if (!data.isNullish())
            for (const auto& [name, value] : platform::entriesOf(data)) variables->set(name, value);
        return variables;
    }
    // The method is compared as it comes; sendRequest passes it in upper case, so "post" matches
    // as well.
    if (contentType == RequestManager::JSON_CONTENT && method == URLRequest::POST) return platform::toJson(data);
    return nullptr;
}

std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const platform::ClassRecord& RequestManager::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<RequestManager>("ketrane.manager::RequestManager")
                                                .base<platform::EventDispatcher>()
                                                .method("hasLoader", &RequestManager::hasLoader)
                                                .method("destroyLoader", &RequestManager::destroyLoader)
                                                .defaultConstructor()
                                                .build();
    return r;
}

// The maps of the current runtime. Made after the HTTP client and the timer
// queue, so they go before them: the loaders and timers left at the end
// cancel with their client and queue still standing.
struct RequestManager::Tables {
    Tables() {
        platform::HttpClient::instance();
        platform::TimerQueue::instance();
    }
    LoaderDic loaders;
    LoaderRevDic urls;
    CallBackDic callBacks;
    utils::RevDictionary timers{true};
};

// The accessors below come through here at each use and keep no reference, so they follow the
// runtime that is current at the call.
RequestManager::Tables& RequestManager::tables() { return platform::Runtime::current().service<Tables>(); }
RequestManager::LoaderDic& RequestManager::_loaderDic() { return tables().loaders; }
RequestManager::LoaderRevDic& RequestManager::_loaderRevDic() { return tables().urls; }
RequestManager::CallBackDic& RequestManager::_callBackDic() { return tables().callBacks; }
utils::RevDictionary& RequestManager::_timerDic() { return tables().timers; }

std::shared_ptr<URLLoader> RequestManager::sendRequest(const Value& data, const std::string& url,
                                                       const std::string& method, double delay,
                                                       const std::string& contentType, const Callback& callBack) {
    // Must come before getLoader and startTimer: createLoader puts both the loader and the timer
    // they look up into the maps.
    if (!hasLoader(url)) createLoader(url);
    URLRequest request(url);
    request.setMethod(method);
    request.setContentType(contentType);
    request.setData(attachedData(data, upper(method), contentType));
    auto loader = getLoader(url);
    loader->load(request);
    // A callback stays in the map after its answer, so a request without one has to erase it;
    // otherwise the callback of an earlier request would get this answer.
    if (callBack) _callBackDic()[url] = callBack;
    else _callBackDic().erase(url);
    // Restarts the URL's single timer, so a second request for the same URL gets its full delay
    // again from now.
    startTimer(url, delay);
    return loader;
}

void RequestManager::post(const std::string& url, const Value& data, const Callback& callBack,
                          const std::string& contentType) {
    sendRequest(data, url, URLRequest::POST, DEFAULT_DELAY, contentType, callBack);
}

bool RequestManager::hasLoader(const std::string& url) const { return _loaderDic().contains(url); }

std::shared_ptr<URLLoader> RequestManager::getLoader(const std::string& url) const {
    auto it = _loaderDic().find(url);
    return it == _loaderDic().end() ? nullptr : it->second;
}

std::shared_ptr<URLLoader> RequestManager::createLoader(const std::string& url) {
    auto self = this->self<RequestManager>();
    auto loader = make<URLLoader>();
    _loaderDic()[url] = loader;
    _loaderRevDic()[loader] = url;
    // The old timer is stopped before its entry is replaced, because stopTimer finds a timer only
    // by URL and could not reach this one afterwards.
    if (auto old = _timerDic().getValue(url).as<Timer>()) old->stop();
    // Made stopped, with a count of 1 so that it completes on its first tick. DEFAULT_DELAY only
    // fills the place until startTimer sets the delay of the request.
    auto timer = make<Timer>(DEFAULT_DELAY, 1);
    timer->addEventListener(TimerEvent::TIMER_COMPLETE, Callback::bind(self, &RequestManager::onTimeUp));
    _timerDic().setValue(url, timer);
    loader->addEventListener(platform::Event::COMPLETE, Callback::bind(self, &RequestManager::onComplete));
    loader->addEventListener(platform::IOErrorEvent::IO_ERROR, Callback::bind(self, &RequestManager::onError));
    return loader;
}

// Closes the loader before unsubscribing and forgetting it. Removal works on freshly bound
// callbacks, so bind must give equal ones for the same manager and method. The timer is only
// stopped; its entry stays until createLoader replaces it.
void RequestManager::destroyLoader(const std::string& url) {
    auto loader = getLoader(url);
    if (!loader) return;
    auto self = this->self<RequestManager>();
    loader->close();
    loader->removeEventListener(platform::Event::COMPLETE, Callback::bind(self, &RequestManager::onComplete));
    loader->removeEventListener(platform::IOErrorEvent::IO_ERROR, Callback::bind(self, &RequestManager::onError));
    _loaderDic().erase(url);
    stopTimer(url);
}

std::string RequestManager::urlOf(const std::shared_ptr<platform::Event>& event) {
    auto loader = std::dynamic_pointer_cast<URLLoader>(event->target());
    auto it = loader ? _loaderRevDic().find(loader) : _loaderRevDic().end();
    return it == _loaderRevDic().end() ? std::string() : it->second;
}

// Stops the timer before anything is reported, so a slow callback cannot let the time-out run for
// a request already answered. The callback runs first, then the listeners, and both get the same
// event object.
void RequestManager::onComplete(const std::shared_ptr<platform::Event>& event) {
    auto loader = std::dynamic_pointer_cast<URLLoader>(event->target());
    const std::string url = urlOf(event);
    if (!loader || url.empty()) return;
    stopTimer(url);
    auto answer = make<RequestEvent>(RequestEvent::COMPLETE, url, loader->data());
    auto callBack = _callBackDic().find(url);
    if (callBack != _callBackDic().end()) {
        const Callback call = callBack->second;  // the call may replace it
        call(Value(answer));
    }
    dispatchEvent(answer);
}

// Tells the listeners only: the URL's callback is not called on a failure and stays stored for a
// later answer.
void RequestManager::onError(const std::shared_ptr<platform::IOErrorEvent>& event) {
    const std::string url = urlOf(event);
    if (url.empty()) return;
    stopTimer(url);
    dispatchEvent(make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, url, false, false, event->text(),
                                            event->errorID()));
}

void RequestManager::onTimeUp(const std::shared_ptr<platform::Event>& event) {
    const Value url = _timerDic().getKey(Value(event->target()));
    if (!url.isText()) return;
    // Every loader of the URL: one replaced by createLoader may still run.
    for (const auto& [loader, loaderUrl] : _loaderRevDic())
        if (loaderUrl == url.asText()) loader->close();
    // Sent after the loop has closed the loaders, so a listener may request the same URL again at
    // once without having that request closed too.
    dispatchEvent(make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, url.asText(), false, false, TIME_UP, 0));
}

void RequestManager::startTimer(const std::string& url, double delay) {
    auto timer = _timerDic().getValue(url).as<Timer>();
    if (!timer) return;
    // Reset comes before the delay check, so a request without a time-out (0, negative or not
    // finite) also ends the countdown left by the previous one. It also clears the count, without
    // which a timer that has completed would not run again.
    timer->reset();
    if (!std::isfinite(delay) || delay <= 0) return;
    timer->setDelay(delay);
    timer->start();
}

void RequestManager::stopTimer(const std::string& url) {
    if (auto timer = _timerDic().getValue(url).as<Timer>()) timer->stop();
}

}  // namespace ketrane::manager
