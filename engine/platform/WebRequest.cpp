/*
 * Fetches addresses on a fixed set of threads and hands each result to a callback on the thread
 * that fetched it. Get queues a job under mutex_, Run takes it out and calls Perform, which uses
 * libcurl natively and the browser's fetch under Emscripten. Native transfers are listed in
 * transfers_ while they run, so the destructor can wake them before it joins the threads. GetNow
 * bypasses the queue and blocks its caller.
 */
#include "engine/platform/WebRequest.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#else
#include <curl/curl.h>
#endif

#include <SDL.h>

#include <functional>
#include <mutex>

namespace hv {

namespace {

#ifndef __EMSCRIPTEN__
// Several threads may reach Perform at once; the flag lets one of them initialise libcurl while
// the others wait for it.
std::once_flag gCurlInit;

// What the two libcurl callbacks share with Perform. It lives on Perform's stack, so the handle
// must be gone before Perform returns. A null flag is simply not watched.
struct Transfer {
  std::string body;
  size_t maxBytes = 0;
  bool overflow = false;
  const std::atomic<bool>* cancel = nullptr;
  const std::atomic<bool>* stop = nullptr;
};

// Tests the limit before appending, so the body never grows past maxBytes. With a limit of 1000
// and 900 bytes held, a block of 100 is accepted and one of 200 ends the transfer. The overflow
// flag lets Perform tell this from any other write error.
size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->maxBytes) {
    t->overflow = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, the code the loop in Perform
// also sets, so both ways of stopping report "cancelled".
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel && t->cancel->load()) return 1;
  if (t->stop && t->stop->load()) return 1;
  return 0;
}

// Runs one transfer on its own multi handle, so that whoever stops the client can wake the
// wait at once (Wake) instead of waiting for libcurl's next progress call, which comes about
// once a second while a server is silent.
WebResult Perform(const std::string& url, const WebOptions& o, const std::atomic<bool>* cancel,
                  const std::atomic<bool>* stop, const std::function<void(CURLM*)>& attach,
                  const std::function<void(CURLM*)>& detach) {
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  WebResult r;
  CURL* curl = curl_easy_init();
  CURLM* multi = curl ? curl_multi_init() : nullptr;
  if (!curl || !multi) {
    if (curl) curl_easy_cleanup(curl);
    r.error = "cannot start a request";
    return r;
  }
  Transfer t;
  t.maxBytes = o.maxBytes;
  t.cancel = cancel;
  t.stop = stop;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, o.allowFile ? "http,https,file" : "http,https");
  // Redirects stay limited to web addresses even when allowFile is set, so a server cannot
  // redirect to a local file.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout * 1000));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeout * 1000));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Rejects a body whose announced length is too large before it is downloaded; OnData covers
  // lengths that are not announced.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default in libcurl, and without this OnProgress would never run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Harrowvale");
  // A transfer given up while a name is still being looked up does not wait for the lookup.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  curl_multi_add_handle(multi, curl);
  // A stop set just before this call misses the handle when it wakes the others, but the loop
  // tests the flag before its first wait and so still sees it.
  if (attach) attach(multi);
  auto stopped = [&] { return (cancel && cancel->load()) || (stop && stop->load()); };
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    // There is only one transfer on this handle, so zero running means it has ended and its result
    // is in the message queue. A missing message counts as a receive error.
    if (running == 0) {
      int left = 0;
      CURLMsg* msg = curl_multi_info_read(multi, &left);
      code = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_RECV_ERROR;
      break;
    }
    if (stopped()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // A cancel flag has no wake-up of its own: it is looked at every 50 ms.
    curl_multi_poll(multi, nullptr, 0, cancel ? 50 : 1000, nullptr);
    if (stopped()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
  }
  // Must come before the cleanup: once the handle is out of the list, the destructor can no longer
  // wake one that has been freed. The status is also read while the easy handle still exists.
  if (detach) detach(multi);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  // Overflow is tested first because libcurl itself reports it only as a write error. The HTTP
  // status counts only when the transfer completed; a file has status 0 and passes.
  if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the body is larger than " + std::to_string(o.maxBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "timed out";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    r.error = "cancelled";
  } else if (code != CURLE_OK) {
    r.error = curl_easy_strerror(code);
  } else if (r.status >= 400) {
    r.error = "HTTP " + std::to_string(r.status);
  } else {
    r.ok = true;
    r.body = std::move(t.body);
  }
  return r;
}
#else
// The browser's fetch, waited for on the request thread (a worker: the page's main thread never
// waits). The browser follows redirects and checks TLS itself; files are not reachable.
WebResult Perform(const std::string& url, const WebOptions& o, const std::atomic<bool>* cancel,
                  const std::atomic<bool>*, const std::function<void(void*)>&,
                  const std::function<void(void*)>&) {
  WebResult r;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    r.error = "only http and https addresses can be fetched in the browser";
    return r;
  }
  // The flag is read only here; once the fetch has begun it runs until an answer or the timeout.
  if (cancel && *cancel) {
    r.error = "cancelled";
    return r;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  // Synchronous makes the call below return only when the fetch has ended, and loading to memory
  // puts the body in f->data. It is copied out before the close frees it.
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
  attr.timeoutMSecs = static_cast<unsigned long>(o.totalTimeout * 1000);
  emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
  if (!f) {
    r.error = "the request could not be started";
    return r;
  }
  r.status = f->status;
  if (f->status == 0) {
    r.error = "no answer (offline, refused or timed out)";
  } else if (f->status < 200 || f->status >= 300) {
    r.error = "HTTP " + std::to_string(f->status);
  } else if (static_cast<size_t>(f->numBytes) > o.maxBytes) {
    r.error = "body larger than " + std::to_string(o.maxBytes) + " bytes";
  } else {
    r.ok = true;
    r.body.assign(f->data, static_cast<size_t>(f->numBytes));
  }
  emscripten_fetch_close(f);
  return r;
}
#endif

}  // namespace

WebClient::WebClient(int threads, bool allowed) : allowed_(allowed) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

// Queued jobs are dropped without calling their callbacks. The lock is released before the joins,
// because the workers need it to take their transfers off the list and finish.
WebClient::~WebClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
#ifndef __EMSCRIPTEN__
    // Transfers waiting on the network give up now, not at their next progress call.
    for (void* m : transfers_) curl_multi_wakeup(static_cast<CURLM*>(m));
#endif
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WebClient::Get(const std::string& url, const WebOptions& options,
                    std::function<void(const WebResult&)> done) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    // A job refused by allowed_ is still queued, so its caller gets kHeldError through done on a
    // worker thread, like any other result.
    jobs_.push_back({url, options, std::move(done), !allowed_});
  }
  wake_.notify_one();
}

WebResult WebClient::GetNow(const std::string& url, const WebOptions& options,
                            const std::atomic<bool>* cancel) {
  return Perform(url, options, cancel, nullptr, nullptr, nullptr);
}

// A job is counted until its callback has returned, so zero means no callback is still running.
size_t WebClient::busy() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + running_;
}

void WebClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) {
        // Completions decode pictures here, and SDL keeps a thread's error text until told.
        SDL_TLSCleanup();
        return;
      }
      // Taking the job and raising running_ under one lock keeps busy() from missing it in
      // between.
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
    }
    WebResult r;
    if (job.held)
      r.error = kHeldError;
    else
      r = Perform(
          job.url, job.options, nullptr, &stop_,
          [this](auto* m) {
            std::lock_guard lock(mutex_);
            transfers_.insert(m);
          },
          [this](auto* m) {
            std::lock_guard lock(mutex_);
            transfers_.erase(m);
          });
    // Called without the lock, so a callback may itself call Get. Once stopping has begun the
    // result is dropped.
    if (!stop_ && job.done) job.done(r);
    std::lock_guard lock(mutex_);
    --running_;
  }
}

}  // namespace hv
