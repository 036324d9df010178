// GTK 3 and WebKitGTK 4.1 back end of the neutral web-view interface: windows, the asset scheme,
// the command bridge and the navigation policy.
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/answer_packing.hpp"
#include "framework/call_bases.hpp"
#include "framework/call_pieces.hpp"
#include "framework/gtk/bridge_scripts.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/navigation_policy.hpp"
#include "framework/paths.hpp"
#include "framework/webview.hpp"
#include "unique_handle.hpp"

namespace orvane::framework {
namespace {

constexpr std::size_t kLaunchKeyBytes = 16;
constexpr std::string_view kBytesKind = "bytes";
constexpr const char* kForeignCallText = "the call did not come from the application's page";
constexpr const char* kAssetNotFound = "asset not found";
constexpr const char* kUnreadableBody = "the call's arguments could not be read";
constexpr const char* kAnswerNotPacked = "the answer could not be compressed for the page";
constexpr const char* kBaseNotHeld = "the call's base is no longer held";
constexpr const char* kBodyCallAnswerType = "text/plain; charset=utf-8";
constexpr const char* kFailed = "failed";
constexpr std::size_t kBodyReadBytes = std::size_t{64} * 1024;
constexpr const char* kUnfitPiece = "the call's pieces do not fit together";
// The log domain of GSettings' dconf back end.
constexpr const char* kDconfLogDomain = "dconf";

using ReplyPtr = UniqueHandle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using GText = UniqueHandle<gchar, g_free>;
using BytesPtr = UniqueHandle<GBytes, g_bytes_unref>;
using HeadersPtr = UniqueHandle<SoupMessageHeaders, soup_message_headers_unref>;
using UriPtr = UniqueHandle<GUri, g_uri_unref>;
using ParamsPtr = UniqueHandle<GHashTable, g_hash_table_unref>;

std::string random_launch_key() {
  std::array<unsigned char, kLaunchKeyBytes> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
  std::string key;
  for (unsigned char byte : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    key += kHex[byte >> 4];
    key += kHex[byte & 0xF];
  }
  return key;
}

// A whole number from 0 up at array[index]; fallback when the element is missing.
std::optional<std::size_t> element_count(JSCValue* array, guint index, std::size_t fallback) {
  GObjectPtr<JSCValue> element(jsc_value_object_get_property_at_index(array, index));
  if (!element || jsc_value_is_undefined(element.get())) return fallback;
  if (!jsc_value_is_number(element.get())) return std::nullopt;
  const double number = jsc_value_to_double(element.get());
  if (!(number >= 0 && number <= static_cast<double>(CallPieces::kMaxPieces)) || number != static_cast<int>(number)) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(number);
}

std::string element_text(JSCValue* array, guint index) {
  GObjectPtr<JSCValue> element(jsc_value_object_get_property_at_index(array, index));
  if (!element || !jsc_value_is_string(element.get())) return {};
  GText text(jsc_value_to_string(element.get()));
  return text ? std::string(text.get()) : std::string();
}

/**
 * GLib's default log writer, less dconf's warnings: GTK's file chooser saves its view settings through
 * GSettings, and without a session bus dconf warns at every save that it cannot. The program keeps
 * nothing there. The memory back end is not chosen instead: the system browser would inherit it and
 * lose the user's own settings, its proxy among them.
 */
GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if ((level & G_LOG_LEVEL_WARNING) != 0) {
    for (gsize i = 0; i < count; ++i) {
      if (std::string_view(fields[i].key) == "GLIB_DOMAIN" && fields[i].length < 0 &&
          std::string_view(static_cast<const char*>(fields[i].value)) == kDconfLogDomain) {
        return G_LOG_WRITER_HANDLED;
      }
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

class GtkPlatform;

struct WindowRecord {
  GtkPlatform* platform = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content;
  CallBases bases;
  CallPieces pieces;
};

// The arguments of a call: as the page sent them, or rebuilt from their changes against the base the
// call names; kept as a base when large. Nothing when the window no longer holds that base.
std::optional<std::string> call_arguments(WindowRecord& record, std::string_view id, std::string_view base,
                                          std::string payload) {
  if (!base.empty()) {
    auto rebuilt = record.bases.rebuild(base, payload);
    if (!rebuilt) return std::nullopt;
    payload = std::move(*rebuilt);
  }
  if (payload.size() >= kBaseMinBytes) record.bases.keep(id, payload);
  return payload;
}

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(PlatformHooks hooks) : hooks_(std::move(hooks)), launch_key_(random_launch_key()) {
    if (!hooks_.default_icon.rgba.empty()) set_default_icon(hooks_.default_icon);
  }

  Result<> create_window(const WindowOptions& options) override {
    if (launch_key_.empty()) return Failure{"no random source for the bridge key"};
    if (windows_.contains(options.label)) return Failure{"a window labelled " + options.label + " exists already"};
    if (auto ready = ensure_web_context(); !ready) return ready;

    auto record = std::make_unique<WindowRecord>();
    record->platform = this;
    record->label = options.label;
    record->content.reset(webkit_user_content_manager_new());
    add_scripts(record->content.get());
    g_signal_connect(record->content.get(),
                     ("script-message-with-reply-received::" + std::string(kBridgeHandler)).c_str(),
                     G_CALLBACK(on_message), record.get());

    record->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(record->window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(record->window), options.width, options.height);
    GdkGeometry geometry{};
    geometry.min_width = options.min_width;
    geometry.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(record->window), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    record->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", record->content.get(), nullptr));
    g_signal_connect(record->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(record->view, "create", G_CALLBACK(on_create), nullptr);
    gtk_container_add(GTK_CONTAINER(record->window), GTK_WIDGET(record->view));
    g_signal_connect(record->window, "destroy", G_CALLBACK(on_destroy), record.get());

    const std::string url = std::string(kPageOrigin) + "/" + options.url;
    webkit_web_view_load_uri(record->view, url.c_str());
    gtk_widget_show_all(record->window);
    windows_.emplace(options.label, std::move(record));
    return {};
  }

  void run() override {
    if (!windows_.empty()) gtk_main();
  }

  bool show_window(std::string_view label) override {
    auto* record = find(label);
    if (record) gtk_widget_show(record->window);
    return record != nullptr;
  }

  bool focus_window(std::string_view label) override {
    auto* record = find(label);
    if (record) gtk_window_present(GTK_WINDOW(record->window));
    return record != nullptr;
  }

  bool close_window(std::string_view label) override {
    auto* record = find(label);
    if (record) gtk_window_close(GTK_WINDOW(record->window));
    return record != nullptr;
  }

 private:
  WindowRecord* find(std::string_view label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  static void set_default_icon(const Icon& icon) {
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height));
    if (!pixbuf) return;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    for (int row = 0; row < icon.height; ++row) {
      std::copy_n(icon.rgba.data() + static_cast<std::size_t>(row) * icon.width * 4, icon.width * 4,
                  pixels + static_cast<std::ptrdiff_t>(row) * stride);
    }
    gtk_window_set_default_icon(pixbuf.get());
  }

  Result<> ensure_web_context() {
    if (context_) return Done{};
    // Made private here: the web view would create its folders following the umask.
    for (const auto* folder : {&hooks_.website_data_dir, &hooks_.website_cache_dir}) {
      if (auto made = create_private_dirs(*folder); !made) return made;
    }
    GObjectPtr<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", hooks_.website_data_dir.c_str(), "base-cache-directory",
                                        hooks_.website_cache_dir.c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    const std::string scheme(kAssetScheme);
    webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), on_asset_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    return {};
  }

  void add_scripts(WebKitUserContentManager* content) {
    const std::string world(kBridgeWorld);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, std::string(kBridgeHandler).c_str(),
                                                                           world.c_str());
    const std::string origin_pattern = std::string(kPageOrigin) + "/*";
    const gchar* allow[] = {origin_pattern.c_str(), nullptr};
    auto add = [&](const std::string& source, const char* in_world) {
      WebKitUserScript* script =
          in_world
              ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, in_world, allow, nullptr)
              : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    };
    add(bridge_script(launch_key_), world.c_str());
    add(host_flag_script(), nullptr);
    for (const auto& script : hooks_.page_scripts) add(script, nullptr);
  }

  // A navigation goes ahead only to a page the window may show; a new window never opens. The
  // decision does not tell which frame navigates, so frames keep to the rule too, as the content
  // security policy keeps them already. Responses are left to the web view.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      if (uri && may_show_page(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
      }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // window.open and its kind: no web view is made for them.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    GtkPlatform* platform = record->platform;
    platform->windows_.erase(record->label);
    if (platform->windows_.empty()) gtk_main_quit();
  }

  // Replies [ok, text, resend, acknowledged]; acknowledged marks the reply to a piece that did not
  // complete its call.
  static void answer(const GObjectPtr<JSCValue>& message, const ReplyPtr& reply, bool ok, const std::string& text,
                     bool resend = false, bool acknowledged = false) {
    JSCContext* context = jsc_value_get_context(message.get());
    GObjectPtr<JSCValue> value(jsc_value_new_array(context, G_TYPE_BOOLEAN, ok ? TRUE : FALSE, G_TYPE_STRING,
                                                   text.c_str(), G_TYPE_BOOLEAN, resend ? TRUE : FALSE, G_TYPE_BOOLEAN,
                                                   acknowledged ? TRUE : FALSE, G_TYPE_NONE));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw_reply,
                             gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    auto message = std::make_shared<GObjectPtr<JSCValue>>(GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(value))));
    auto reply = std::make_shared<ReplyPtr>(webkit_script_message_reply_ref(raw_reply));

    const char* uri = webkit_web_view_get_uri(record->view);
    const bool own_page = uri && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
    if (!jsc_value_is_array(value) || !own_page || element_text(value, 0) != record->platform->launch_key_) {
      answer(*message, *reply, false, kForeignCallText);
      return TRUE;
    }
    const std::string id = element_text(value, 4);
    const auto index = element_count(value, 6, 0);
    const auto count = element_count(value, 7, 1);
    if (!index || !count) {
      answer(*message, *reply, false, kUnfitPiece);
      return TRUE;
    }
    auto whole = record->pieces.add(id, *index, *count, element_text(value, 3));
    if (whole.state != CallPieces::State::kWhole) {
      const bool waiting = whole.state == CallPieces::State::kWaiting;
      answer(*message, *reply, waiting, waiting ? "" : kUnfitPiece, false, waiting);
      return TRUE;
    }
    auto args = call_arguments(*record, id, element_text(value, 5), std::move(whole.text));
    if (!args) {
      answer(*message, *reply, false, kBaseNotHeld, true);
      return TRUE;
    }
    CommandCall call;
    call.name = element_text(value, 1);
    call.bytes_payload = element_text(value, 2) == kBytesKind;
    call.args_json = std::move(*args);
    call.window_label = record->label;
    call.webview_label = record->label;
    call.responder =
        Responder([message, reply](bool ok, const std::string& text) { answer(*message, *reply, ok, text); });
    record->platform->hooks_.on_command(std::move(call));
    return TRUE;
  }

  // A call whose answer may be large, from the bridge of one of our windows: the same checks as a
  // script message, then the same dispatch; the answer is the response body.
  void on_body_call(WebKitURISchemeRequest* raw_request) {
    auto request =
        std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(raw_request)));
    auto respond = [request](bool ok, std::string text) { finish_body_call(request->get(), ok, std::move(text)); };
    WindowRecord* record = nullptr;
    for (const auto& [label, window] : windows_) {
      if (window->view == webkit_uri_scheme_request_get_web_view(raw_request)) record = window.get();
    }
    const char* uri = record ? webkit_web_view_get_uri(record->view) : nullptr;
    const bool own_page = uri && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(raw_request);
    const char* key = headers ? soup_message_headers_get_one(headers, std::string(kKeyHeader).c_str()) : nullptr;
    const char* method = webkit_uri_scheme_request_get_http_method(raw_request);
    auto command = body_call_command(raw_request);
    if (!own_page || !key || key != launch_key_ || !command || !method || std::string_view(method) != "POST") {
      return respond(false, kForeignCallText);
    }
    auto body = read_body(raw_request);
    if (!body) return respond(false, kUnreadableBody);
    CommandCall call;
    call.name = std::move(*command);
    call.args_json = std::move(*body);
    call.window_label = record->label;
    call.webview_label = record->label;
    call.responder = Responder(std::move(respond), pack_answer);
    hooks_.on_command(std::move(call));
  }

  // The command named in the query of a body call's address.
  static std::optional<std::string> body_call_command(WebKitURISchemeRequest* request) {
    UriPtr uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr));
    const char* query = uri ? g_uri_get_query(uri.get()) : nullptr;
    if (!query) return std::nullopt;
    ParamsPtr params(g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr));
    const auto* command =
        params ? static_cast<const char*>(g_hash_table_lookup(params.get(), std::string(kCommandParam).c_str()))
               : nullptr;
    if (!command) return std::nullopt;
    return command;
  }

  // The request body is in memory by the time the scheme is asked.
  static std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    std::string body;
    if (!stream) return body;
    std::array<char, kBodyReadBytes> buffer{};
    for (;;) {
      const gssize read = g_input_stream_read(stream.get(), buffer.data(), buffer.size(), nullptr, nullptr);
      if (read < 0) return std::nullopt;
      if (read == 0) return body;
      body.append(buffer.data(), static_cast<std::size_t>(read));
    }
  }

  // A successful answer crosses compressed; a failure's text stays as it is.
  static std::pair<bool, std::string> pack_answer(bool ok, std::string text) {
    if (!ok) return {false, std::move(text)};
    auto packed = deflate_raw(text);
    if (!packed) return {false, kAnswerNotPacked};
    return {true, std::move(*packed)};
  }

  // The response takes the answer over: a loaded ledger is not copied once more in the host.
  static void finish_body_call(WebKitURISchemeRequest* request, bool ok, std::string text) {
    HeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_append(headers.get(), std::string(kOutcomeHeader).c_str(),
                                ok ? std::string(kSucceeded).c_str() : kFailed);
    if (ok)
      soup_message_headers_append(headers.get(), std::string(kPackingHeader).c_str(), std::string(kPacking).c_str());
    auto* owned = new std::string(std::move(text));
    BytesPtr bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(), +[](gpointer kept) { delete static_cast<std::string*>(kept); }, owned));
    finish_with(request, std::move(bytes), kBodyCallAnswerType, std::move(headers));
  }

  // Answers request with body; the response takes over the headers.
  static void finish_with(WebKitURISchemeRequest* request, BytesPtr body, const char* content_type,
                          HeadersPtr headers) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  }

  static void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* platform = static_cast<GtkPlatform*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path && std::string_view(path) == kBodyCallPath) return platform->on_body_call(request);
    auto asset = platform->hooks_.serve_asset(path ? path : "");
    if (!asset) {
      UniqueHandle<GError, g_error_free> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, kAssetNotFound));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(asset->body));
    BytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), +[](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        body));
    HeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_append(headers.get(), "Content-Type", asset->content_type.c_str());
    if (!asset->content_security_policy.empty()) {
      soup_message_headers_append(headers.get(), "Content-Security-Policy", asset->content_security_policy.c_str());
    }
    finish_with(request, std::move(bytes), asset->content_type.c_str(), std::move(headers));
  }

  PlatformHooks hooks_;
  std::string launch_key_;
  GObjectPtr<WebKitWebContext> context_;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows_;
};

}  // namespace

Result<std::unique_ptr<Platform>> make_platform(PlatformHooks hooks) {
  static std::once_flag log_writer;
  std::call_once(log_writer, [] { g_log_set_writer_func(write_log, nullptr, nullptr); });
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open a display"};
  return std::unique_ptr<Platform>(std::make_unique<GtkPlatform>(std::move(hooks)));
}

}  // namespace orvane::framework
