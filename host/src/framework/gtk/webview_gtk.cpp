// GTK 3 and WebKitGTK 4.1 back end of the neutral web-view interface: windows, the asset scheme,
// the navigation policy and the bridge's messages, whose protocol is the window's CallBridge.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/bridge/bridge_scripts.hpp"
#include "framework/bridge/call_bridge.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/paths/paths.hpp"
#include "framework/platform/navigation_policy.hpp"
#include "framework/platform/webview.hpp"
#include "shared_constants.hpp"
#include "unique_handle.hpp"

namespace orvane::framework {
namespace {

constexpr const char* kAssetNotFound = "asset not found";
// Script world that holds the bridge: the page's own scripts cannot reach its message handler.
constexpr std::string_view kBridgeWorld = "orvane-bridge";
// Name of the message handler that receives the bridge's messages.
constexpr std::string_view kBridgeHandler = "orvane";
// The log domain of GSettings' dconf back end.
constexpr const char* kDconfLogDomain = "dconf";
// WebKitGTK's message catalogue: the file chooser's titles are its own, in the user's language.
constexpr const char* kWebKitTextDomain = "WebKitGTK-4.1";

using ReplyPtr = UniqueHandle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using GText = UniqueHandle<gchar, g_free>;
using BytesPtr = UniqueHandle<GBytes, g_bytes_unref>;
using HeadersPtr = UniqueHandle<SoupMessageHeaders, soup_message_headers_unref>;

GObjectPtr<JSCValue> property(JSCValue* object, const char* name) {
  return GObjectPtr<JSCValue>(jsc_value_object_get_property(object, name));
}

std::string text_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  if (!value || !jsc_value_is_string(value.get())) return {};
  GText text(jsc_value_to_string(value.get()));
  return text ? std::string(text.get()) : std::string();
}

// NaN when the property is not a number.
double number_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  if (!value || !jsc_value_is_number(value.get())) return std::numeric_limits<double>::quiet_NaN();
  return jsc_value_to_double(value.get());
}

bool flag_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  return value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
}

BridgeMessage read_message(JSCValue* value) {
  BridgeMessage message;
  message.key = text_property(value, "key");
  message.id = text_property(value, "id");
  message.command = text_property(value, "command");
  message.bytes = flag_property(value, "bytes");
  message.base = text_property(value, "base");
  message.text = text_property(value, "text");
  message.index = number_property(value, "index");
  message.count = number_property(value, "count");
  return message;
}

void set_property(JSCValue* object, const char* name, GObjectPtr<JSCValue> value) {
  jsc_value_object_set_property(object, name, value.get());
}

// The reply as an object of the message's context: ok and text, packed, resend and acknowledged
// when they hold, and base ("call" or "answer") when the bridge kept a text of the call.
void return_reply(JSCContext* context, WebKitScriptMessageReply* script_reply, const BridgeReply& reply) {
  GObjectPtr<JSCValue> object(jsc_value_new_object(context, nullptr, nullptr));
  set_property(object.get(), "ok",
               GObjectPtr<JSCValue>(jsc_value_new_boolean(context, reply.answer.ok ? TRUE : FALSE)));
  set_property(object.get(), "text", GObjectPtr<JSCValue>(jsc_value_new_string(context, reply.answer.text.c_str())));
  for (const auto& [name, set] : {std::pair{"packed", reply.answer.packed}, std::pair{"resend", reply.resend},
                                  std::pair{"acknowledged", reply.acknowledged}}) {
    if (set) set_property(object.get(), name, GObjectPtr<JSCValue>(jsc_value_new_boolean(context, TRUE)));
  }
  if (reply.base != KeptBase::kNone) {
    const char* base =
        reply.base == KeptBase::kCall ? shared_constants::kKeptCallBase : shared_constants::kKeptAnswerBase;
    set_property(object.get(), "base", GObjectPtr<JSCValue>(jsc_value_new_string(context, base)));
  }
  webkit_script_message_reply_return_value(script_reply, object.get());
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

// 0xRRGGBB as an opaque GTK colour.
GdkRGBA rgba(std::uint32_t rgb) {
  constexpr double kChannelMax = 255.0;
  const auto channel = [rgb](int shift) { return static_cast<double>((rgb >> shift) & 0xFFU) / kChannelMax; };
  return GdkRGBA{channel(16), channel(8), channel(0), 1.0};
}

/**
 * The window's own background, above the theme's: it shows wherever the web view draws nothing,
 * which it does until its web process's first frame and, with the DMABUF renderer, until the page
 * paints.
 */
void set_window_background(GtkWidget* window, const GdkRGBA& colour) {
  const GText text(gdk_rgba_to_string(&colour));
  const std::string rule = std::string("window { background-color: ") + text.get() + "; }";
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

class GtkPlatform;

/**
 * A page's file chooser as WebKit's own handler shows it (its title, the input's types, multiple
 * choice, the input's file selected), but always opened in a folder: the folder of the input's file,
 * else of the last file chosen in this run, else the home folder. Left to itself GTK's chooser opens
 * on its list of recent files, where a typed path goes into a location entry that is not realized
 * yet: GTK warns on the terminal at every key ("gtk_widget_event: assertion
 * 'WIDGET_REALIZED_FOR_EVENT' failed") and the keys are lost.
 */
class FileChooserRun {
 public:
  // The dialog's response hands the files to the page and ends the run.
  static void start(WebKitWebView* view, WebKitFileChooserRequest* request, std::string* last_folder) {
    std::unique_ptr<FileChooserRun> run(new FileChooserRun(view, request, last_folder));
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(run->dialog_.get());
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), run.release());
    gtk_native_dialog_show(dialog);
  }

 private:
  FileChooserRun(WebKitWebView* view, WebKitFileChooserRequest* request, std::string* last_folder)
      : request_(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))), last_folder_(last_folder) {
    const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    dialog_.reset(gtk_file_chooser_native_new(g_dgettext(kWebKitTextDomain, multiple ? "Select Files" : "Select File"),
                                              parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(dialog_.get());
    if (parent) gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_.get()), TRUE);
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
      gtk_file_chooser_set_filter(chooser, filter);
    }
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    gtk_file_chooser_set_current_folder(chooser, last_folder_->empty() ? g_get_home_dir() : last_folder_->c_str());
    const gchar* const* selected = webkit_file_chooser_request_get_selected_files(request);
    if (selected != nullptr && selected[0] != nullptr) gtk_file_chooser_select_filename(chooser, selected[0]);
  }

  static void on_response(GtkNativeDialog*, gint response, gpointer data) {
    const std::unique_ptr<FileChooserRun> run(static_cast<FileChooserRun*>(data));
    run->finish(response == GTK_RESPONSE_ACCEPT);
  }

  void finish(bool accepted) {
    std::vector<std::string> files;
    if (accepted) {
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog_.get()));
      for (GSList* name = names; name != nullptr; name = name->next) files.emplace_back(static_cast<char*>(name->data));
      g_slist_free_full(names, g_free);
    }
    if (files.empty()) {
      webkit_file_chooser_request_cancel(request_.get());
      return;
    }
    const GText folder(g_path_get_dirname(files.front().c_str()));
    *last_folder_ = folder.get();
    std::vector<const gchar*> list;
    list.reserve(files.size() + 1);
    for (const auto& file : files) list.push_back(file.c_str());
    list.push_back(nullptr);
    webkit_file_chooser_request_select_files(request_.get(), list.data());
  }

  GObjectPtr<WebKitFileChooserRequest> request_;
  GObjectPtr<GtkFileChooserNative> dialog_;
  std::string* last_folder_;
};

struct WindowRecord {
  WindowRecord(GtkPlatform* owner, std::string window_label, CallBridge call_bridge)
      : platform(owner), label(std::move(window_label)), bridge(std::move(call_bridge)) {}
  GtkPlatform* platform;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content;
  CallBridge bridge;
};

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(PlatformHooks hooks) : hooks_(std::move(hooks)), launch_key_(new_launch_key()) {
    if (!hooks_.default_icon.rgba.empty()) set_default_icon(hooks_.default_icon);
  }

  Result<> create_window(const WindowOptions& options) override {
    if (launch_key_.empty()) return Failure{"no random source for the bridge key"};
    if (windows_.contains(options.label)) return Failure{"a window labelled " + options.label + " exists already"};
    if (auto ready = ensure_web_context(); !ready) return ready;

    auto record = std::make_unique<WindowRecord>(
        this, options.label,
        CallBridge(
            launch_key_, options.label, [this](CommandCall call) { hooks_.on_command(std::move(call)); },
            [this](std::function<void()> work) { hooks_.run_blocking(std::move(work)); }));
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
    const GdkRGBA background = rgba(options.background);
    set_window_background(record->window, background);

    record->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", record->content.get(), nullptr));
    // What the view paints where the page has not painted (yet) with the shared-memory renderer;
    // with the DMABUF renderer the window's background shows there.
    webkit_web_view_set_background_color(record->view, &background);
    g_signal_connect(record->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(record->view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(record->view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), this);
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
    const std::string post = "((handler) => (message) => handler.postMessage(message))(window.webkit.messageHandlers." +
                             std::string(kBridgeHandler) + ")";
    add(bridge_script(launch_key_, post), world.c_str());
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

  static gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
    FileChooserRun::start(view, request, &static_cast<GtkPlatform*>(data)->chooser_folder_);
    return TRUE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    GtkPlatform* platform = record->platform;
    platform->windows_.erase(record->label);
    if (platform->windows_.empty()) gtk_main_quit();
  }

  // A message of the bridge script: its fields go to the window's bridge, and the bridge's reply back.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw_reply,
                             gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    GObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
    auto reply = std::make_shared<ReplyPtr>(webkit_script_message_reply_ref(raw_reply));
    const char* uri = webkit_web_view_get_uri(record->view);
    BridgeMessage message = jsc_value_is_object(value) ? read_message(value) : BridgeMessage{};
    record->bridge.receive(uri ? uri : "", std::move(message),
                           [context = std::make_shared<GObjectPtr<JSCContext>>(std::move(context)),
                            reply](const BridgeReply& answer) { return_reply(context->get(), reply->get(), answer); });
    return TRUE;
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
  // Where the file chooser opens next: the folder of the last file chosen in it.
  std::string chooser_folder_;
};

}  // namespace

Result<std::unique_ptr<Platform>> make_platform(PlatformHooks hooks) {
  static std::once_flag log_writer;
  std::call_once(log_writer, [] { g_log_set_writer_func(write_log, nullptr, nullptr); });
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open a display"};
  return std::unique_ptr<Platform>(std::make_unique<GtkPlatform>(std::move(hooks)));
}

}  // namespace orvane::framework
