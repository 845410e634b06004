#pragma once

#include "base/json.h"
#include "base/result.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace tavix::commands {

struct Context;

/// The window whose page made the call. A command that needs it takes it as a parameter.
struct Caller {
    std::string label;
};

/// An answer that is JSON text already.
struct RawAnswer {
    std::string json;
};

/// The commands by name. A command is an ordinary function:
///
///     Result<void> tick(Context& context, ItemNumber number, std::size_t step, bool done);
///     registry.task("tick", tick, {"id", "step", "done"});
///
/// A Context& or Caller parameter is supplied; each other one is read from the call's arguments by its key,
/// in order, and may be missing when it is a std::optional. The function may return a Result, a value or nothing.
class Registry {
public:
    enum class Kind {
        Immediate, ///< Runs on the thread that delivered the call, so it must never wait.
        Task,      ///< Runs on a worker thread.
    };

    /// What a call brings to its command.
    struct Call {
        Context& context;
        const Caller& caller;
        std::string_view name;
        json::Node arguments;
    };

private:
    template <typename Parameter>
    static constexpr bool is_supplied =
        std::same_as<std::remove_cvref_t<Parameter>, Context> || std::same_as<std::remove_cvref_t<Parameter>, Caller>;

    template <typename... Parameters>
    using Keys = std::array<std::string_view, (0 + ... + !is_supplied<Parameters>)>;

public:
    template <typename Answer, typename... Parameters>
    void task(std::string_view name, Answer (*function)(Parameters...),
              std::type_identity_t<Keys<Parameters...>> keys = {})
    {
        add(name, Kind::Task, bind(function, keys));
    }

    template <typename Answer, typename... Parameters>
    void immediate(std::string_view name, Answer (*function)(Parameters...),
                   std::type_identity_t<Keys<Parameters...>> keys = {})
    {
        add(name, Kind::Immediate, bind(function, keys));
    }

    /// Nothing when no command has exactly this name.
    std::optional<Kind> kind_of(std::string_view name) const;

    std::vector<std::string_view> names() const;

    /// Runs a command on this thread. The arguments and the answer are JSON text.
    Result<std::string> call(Context& context, const Caller& caller, std::string_view name,
                             std::string_view arguments) const;

private:
    using Handler = std::function<Result<std::string>(const Call&)>;

    struct Command {
        Kind kind;
        Handler handler;
    };

    /// Hands out the parameters of one call in order, and keeps the first failure.
    class ParameterReader {
    public:
        ParameterReader(const Call& call, const std::string_view* keys)
            : m_call(call)
            , m_next_key(keys)
        {}

        template <typename Parameter, typename Plain = std::remove_cvref_t<Parameter>>
        decltype(auto) next()
        {
            if constexpr (std::same_as<Plain, Context>)
                return (m_call.context);
            else if constexpr (std::same_as<Plain, Caller>)
                return (m_call.caller);
            else
                return argument<Plain>(*m_next_key++);
        }

        const Result<void>& outcome() const { return m_outcome; }

    private:
        template <typename T>
        T argument(std::string_view key)
        {
            T value{};
            if (const auto node = m_call.arguments.find(key)) {
                if (const auto status = json::read(*node, value); !status)
                    refuse(key, status.error().text);
            } else if (!json::shapes::is_optional<T>) {
                refuse_missing(key);
            }
            return value;
        }

        void refuse(std::string_view key, std::string_view reason);
        void refuse_missing(std::string_view key);

        const Call& m_call;
        const std::string_view* m_next_key;
        Result<void> m_outcome;
    };

    template <typename T>
    static Result<std::string> answer_text(T answer)
    {
        if constexpr (std::same_as<T, RawAnswer>) {
            return std::move(answer.json);
        } else if constexpr (std::same_as<T, Result<void>>) {
            TRY(std::move(answer));
            return "null";
        } else if constexpr (requires { typename T::unexpected_type; }) {
            return answer_text(TRY(std::move(answer)));
        } else {
            return json::to_text(answer);
        }
    }

    template <typename Answer, typename... Parameters>
    static Handler bind(Answer (*function)(Parameters...), Keys<Parameters...> keys)
    {
        return [function, keys](const Call& call) -> Result<std::string> {
            ParameterReader reader(call, keys.data());
            // Braces, because only they promise to evaluate from left to right.
            std::tuple<decltype(reader.next<Parameters>())...> values{reader.next<Parameters>()...};
            TRY(reader.outcome());
            if constexpr (std::is_void_v<Answer>) {
                std::apply(function, std::move(values));
                return "null";
            } else {
                return answer_text(std::apply(function, std::move(values)));
            }
        };
    }

    void add(std::string_view name, Kind kind, Handler handler);

    std::map<std::string_view, Command> m_commands;
};

} // namespace tavix::commands
