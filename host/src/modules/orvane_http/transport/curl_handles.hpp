// Owners of libcurl's handles, so that every path releases them.
#pragma once

#include <curl/curl.h>

#include "unique_handle.hpp"

namespace orvane::http {

using CurlEasy = UniqueHandle<CURL, curl_easy_cleanup>;
using CurlMulti = UniqueHandle<CURLM, curl_multi_cleanup>;
using CurlSlist = UniqueHandle<curl_slist, curl_slist_free_all>;

// Appends one header line; false when libcurl could not take it (the list is kept either way).
inline bool append_header(CurlSlist& list, const char* line) {
  curl_slist* grown = curl_slist_append(list.get(), line);
  if (grown == nullptr) return false;
  // grown is the same list with the line added, so the handle moves over without freeing it.
  static_cast<void>(list.release());
  list.reset(grown);
  return true;
}

}  // namespace orvane::http
