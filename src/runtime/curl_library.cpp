// libcurl, opened on the first request rather than linked. Loading it and the thirty libraries it
// brings (TLS, Kerberos, LDAP, SSH, IDN, ...) at the program's start took a fifth of the time a
// bare Qt window takes to show, and made every library loaded after them (Qt's plugins) slower to
// bind; the window's first frame makes no request. These are the functions the HTTP client calls:
// each opens the library the first time one is called and calls the library's own. When libcurl
// cannot be opened, no handle can be made, and the client reports that it has none.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

namespace {

void* library() {
    static void* const handle = [] {
        void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!h) std::fprintf(stderr, "velmora: libcurl cannot be opened: %s\n", dlerror());
        return h;
    }();
    return handle;
}

// The library's function of that name, null when the library or the function is missing.
template <class F>
F function(const char* name) {
    void* h = library();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

}  // namespace

// curl.h declares the option and info arguments as enums before the "...": va_start on them is what
// libcurl's own definitions do, and an enum of int's size is passed as an int.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    static const auto f = function<decltype(&curl_global_init)>("curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    static const auto f = function<decltype(&curl_easy_init)>("curl_easy_init");
    return f ? f() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    static const auto f = function<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (f) f(curl);
}

// The value's type follows from the option's number range, as in libcurl itself.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
    static const auto f = function<Setopt>("curl_easy_setopt");
    if (!f) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = f(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = f(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Callback = void (*)();
        result = f(curl, option, va_arg(args, Callback));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = f(curl, option, va_arg(args, curl_off_t));
    } else {
        result = f(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    using Getinfo = CURLcode (*)(CURL*, CURLINFO, ...);
    static const auto f = function<Getinfo>("curl_easy_getinfo");
    if (!f) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, info);
    void* where = va_arg(args, void*);
    va_end(args);
    return f(curl, info, where);
}

const char* curl_easy_strerror(CURLcode code) {
    static const auto f = function<decltype(&curl_easy_strerror)>("curl_easy_strerror");
    return f ? f(code) : "libcurl cannot be opened";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    static const auto f = function<decltype(&curl_slist_append)>("curl_slist_append");
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    static const auto f = function<decltype(&curl_slist_free_all)>("curl_slist_free_all");
    if (f) f(list);
}

CURLM* curl_multi_init() {
    static const auto f = function<decltype(&curl_multi_init)>("curl_multi_init");
    return f ? f() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    static const auto f = function<decltype(&curl_multi_cleanup)>("curl_multi_cleanup");
    return f ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
    static const auto f = function<decltype(&curl_multi_add_handle)>("curl_multi_add_handle");
    return f ? f(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
    static const auto f = function<decltype(&curl_multi_remove_handle)>("curl_multi_remove_handle");
    return f ? f(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    static const auto f = function<decltype(&curl_multi_perform)>("curl_multi_perform");
    return f ? f(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extra_count, int timeout_ms,
                          int* ret) {
    static const auto f = function<decltype(&curl_multi_poll)>("curl_multi_poll");
    return f ? f(multi, extra, extra_count, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    static const auto f = function<decltype(&curl_multi_wakeup)>("curl_multi_wakeup");
    return f ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    static const auto f = function<decltype(&curl_multi_info_read)>("curl_multi_info_read");
    return f ? f(multi, queued) : nullptr;
}

}  // extern "C"
