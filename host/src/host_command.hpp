// A host command declared by what it needs: the window it acts for, the managed state it works on,
// the place it runs and the arguments it takes from the page. The adapter looks the state up, reads
// the arguments with the framework's texts and checks the calling window, in that order, before the
// body runs, and answers the page with the body's result; so a body holds only what the command
// itself does.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base_texts.hpp"
#include "command_args.hpp"
#include "framework/app/app.hpp"
#include "framework/bridge/command.hpp"
#include "framework/errors/errors.hpp"
#include "json/compact_rewriter.hpp"
#include "json/value.hpp"
#include "result.hpp"

namespace orvane {

// The window the command acts for: a call from a window of any other label is answered refusal, and
// the body does not run.
struct FromWindow {
  std::string_view label;
  std::string refusal;
};

// Managed state the command cannot run without; the body gets a T&. field names it in the
// "state not managed" text.
template <typename T>
struct Needs {
  std::string_view field;
};

// Managed state the command can run without; the body gets a T*, null when none is registered.
template <typename T>
struct MayUse {};

// An argument under key in the page's object. std::string, std::int64_t and json::Value (handed as
// a const reference) are read as such; any other type by read, whose failure text becomes the
// reason of the "invalid args" text.
template <typename T>
struct Arg {
  using Type = T;
  std::string_view key;
  Result<T> (*read)(const json::Value&) = nullptr;
};

// An argument taken as its text in the writer's compact form (handed as a const reference), which
// the arguments' reading rewrites in place instead of building a value: for a large document. mark
// tests its keys (json::CompactText::marked). At most one per command.
template <>
struct Arg<json::CompactText> {
  using Type = json::CompactText;
  std::string_view key;
  json::CompactRewriter::Mark mark = nullptr;
};

// Where the body runs: on the thread that dispatched the call, as a task of the run time, or on the
// lane of the first state (which has post(work)), one after another in the order they came.
struct RunHere {};
struct RunOnRuntime {};
struct RunOnStateLane {};

struct HostCommand {
  std::string_view name;
  std::function<void(framework::CommandCall&)> run;
};

namespace host_command_detail {

template <typename T>
struct StateSlot;
template <typename T>
struct StateSlot<Needs<T>> {
  using State = T;
  static bool missing(const T* state) { return state == nullptr; }
  static std::string_view field(const Needs<T>& need) { return need.field; }
  static T& hand(T* state) { return *state; }
};
template <typename T>
struct StateSlot<MayUse<T>> {
  using State = T;
  static bool missing(const T*) { return false; }
  static std::string_view field(const MayUse<T>&) { return {}; }
  static T* hand(T* state) { return state; }
};

// Fails with the "state not managed" text of the first needed state that is not registered.
template <typename... States, typename... Found>
Result<> all_found(std::string_view command, const std::tuple<States...>& states, const std::tuple<Found*...>& found) {
  Result<> outcome = Done{};
  const auto check_each = [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((outcome && StateSlot<States>::missing(std::get<I>(found))
          ? void(outcome =
                     Failure{framework::state_not_managed(command, StateSlot<States>::field(std::get<I>(states)))})
          : void()),
     ...);
  };
  check_each(std::index_sequence_for<States...>{});
  return outcome;
}

// What the adapter keeps of a read argument until the body has run.
template <typename T>
inline constexpr bool kHeldByReference = std::is_same_v<T, json::Value> || std::is_same_v<T, json::CompactText>;
template <typename T>
using Held = std::conditional_t<kHeldByReference<T>, const T*, T>;

// The argument the arguments' reading rewrites, if the command takes one.
template <typename... Args>
std::optional<RewrittenArg> rewritten_arg(const std::tuple<Args...>& args) {
  std::optional<RewrittenArg> rewritten;
  const auto note = [&]<typename T>(const Arg<T>& arg) {
    if constexpr (std::is_same_v<T, json::CompactText>) rewritten = RewrittenArg{arg.key, arg.mark};
  };
  std::apply([&](const auto&... arg) { (note(arg), ...); }, args);
  return rewritten;
}

// The keys of the command's arguments, in the order they are taken.
template <typename... Args>
std::array<std::string_view, sizeof...(Args)> arg_keys(const std::tuple<Args...>& args) {
  return std::apply([](const auto&... arg) { return std::array<std::string_view, sizeof...(Args)>{arg.key...}; }, args);
}

template <typename T>
std::optional<Held<T>> read_arg(CommandArgs& args, const Arg<T>& arg) {
  if constexpr (std::is_same_v<T, std::string>) {
    return args.string(arg.key);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return args.int64(arg.key);
  } else if constexpr (std::is_same_v<T, json::Value>) {
    const json::Value* value = args.value(arg.key);
    return value ? std::optional<Held<T>>(value) : std::nullopt;
  } else if constexpr (std::is_same_v<T, json::CompactText>) {
    const json::CompactText* text = args.compact_text(arg.key);
    return text ? std::optional<Held<T>>(text) : std::nullopt;
  } else {
    const json::Value* value = args.value(arg.key);
    if (!value) return std::nullopt;
    auto read = arg.read(*value);
    if (!read) {
      args.fail(arg.key, read.error());
      return std::nullopt;
    }
    return std::move(read).value();
  }
}

template <typename T>
decltype(auto) hand_arg(std::optional<Held<T>>& held) {
  if constexpr (kHeldByReference<T>) {
    return static_cast<const T&>(**held);
  } else {
    return static_cast<T&&>(*held);
  }
}

}  // namespace host_command_detail

inline constexpr std::string_view kNullAnswer = "null";

// Answers the page with the JSON text, or with the failure's text.
inline void answer(const framework::Responder& responder, Result<std::string> reply) {
  if (reply) {
    responder.resolve_json(std::move(reply).value());
  } else {
    responder.reject(std::move(reply).failure().text);
  }
}

// Answers with the JSON text, which the bridge keeps with its note as the base of the page's next
// large call, or with the failure's text.
inline void answer(const framework::Responder& responder, Result<KeptAnswer> reply) {
  if (!reply) return responder.reject(std::move(reply).failure().text);
  KeptAnswer kept = std::move(reply).value();
  responder.send({.ok = true,
                  .text = std::move(kept.json),
                  .packed = false,
                  .kept = kept.note ? framework::KeptBase::kAnswer : framework::KeptBase::kNone,
                  .kept_text = {},
                  .note = std::move(kept.note)});
}

// Answers as answer does, handing the call's arguments text back with its note for the bridge to
// keep as the base of the page's next large call.
inline void answer_keeping_call(framework::CommandCall& call, Result<std::string> reply, KeptText sent) {
  const bool ok = reply.ok();
  std::string text = ok ? std::move(reply).value() : std::move(reply).failure().text;
  call.responder.send({.ok = ok,
                       .text = std::move(text),
                       .packed = false,
                       .kept = framework::KeptBase::kCall,
                       .kept_text = std::move(sent.text),
                       .note = std::move(sent.note)});
}

// Answers null when the step is done, else the failure's text.
inline void answer(const framework::Responder& responder, Result<> reply) {
  if (reply) {
    responder.resolve_json(std::string(kNullAnswer));
  } else {
    responder.reject(std::move(reply).failure().text);
  }
}

// Declares a command. body(call, states…, args…) returns the answer's JSON text, done (null) or the
// failure, or returns nothing when it answers through call.responder itself (later, from elsewhere).
template <typename Place, typename... States, typename... Args, typename Body>
HostCommand host_command(std::string_view name, FromWindow window, std::tuple<States...> states,
                         std::tuple<Args...> args, Body body) {
  namespace d = host_command_detail;
  return {name, [window = std::move(window), states, args, body](framework::CommandCall& call) {
            const std::tuple found{call.app->state<typename d::StateSlot<States>::State>()...};
            if (auto states_found = d::all_found(call.name, states, found); !states_found) {
              return call.responder.reject(std::move(states_found).failure().text);
            }

            framework::App* app = call.app;
            auto work = [call = std::move(call), window, found, args, body]() mutable {
              CommandArgs reader(call, d::arg_keys(args), d::rewritten_arg(args));
              auto held = std::apply([&](const auto&... arg) { return std::tuple{d::read_arg(reader, arg)...}; }, args);
              if (!reader.error().empty()) return call.responder.reject(reader.error());
              if (call.window_label != window.label) return call.responder.reject(window.refusal);
              auto run_body = [&]<std::size_t... S, std::size_t... A>(std::index_sequence<S...>,
                                                                      std::index_sequence<A...>) {
                return body(std::as_const(call), d::StateSlot<States>::hand(std::get<S>(found))...,
                            d::hand_arg<typename Args::Type>(std::get<A>(held))...);
              };
              constexpr auto kStates = std::index_sequence_for<States...>{};
              constexpr auto kArgs = std::index_sequence_for<Args...>{};
              if constexpr (std::is_void_v<decltype(run_body(kStates, kArgs))>) {
                run_body(kStates, kArgs);
              } else if constexpr (std::is_same_v<decltype(run_body(kStates, kArgs)), Result<std::string>>) {
                // The text of a call with a rewritten argument is kept as the next call's base, whatever
                // the body answered.
                auto reply = run_body(kStates, kArgs);
                if (auto sent = reader.take_sent_text(call)) {
                  return answer_keeping_call(call, std::move(reply), std::move(*sent));
                }
                answer(call.responder, std::move(reply));
              } else {
                answer(call.responder, run_body(kStates, kArgs));
              }
            };

            if constexpr (std::is_same_v<Place, RunHere>) {
              work();
            } else if constexpr (std::is_same_v<Place, RunOnRuntime>) {
              app->runtime().spawn([work = std::move(work)](const std::stop_token&) mutable { work(); });
            } else {
              static_assert(std::is_same_v<Place, RunOnStateLane>);
              std::get<0>(found)->post(std::move(work));
            }
          }};
}

}  // namespace orvane
