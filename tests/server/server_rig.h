#pragma once

#include "base/base64.h"
#include "server/service.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>

namespace tavix::server {

/// The service in a temporary folder, on a clock that stands still.
class ServerRig : public ::testing::Test {
protected:
    struct Answer {
        Status status;
        json::Value body;

        std::string_view error() const { return body["error"].text(); }
    };

    /// A signed-in device, and the version that it has caught up to.
    struct Client {
        std::string token;
        json::Value version = 0;

        std::string account() const { return token.substr(0, token.find('.')); }
    };

    static json::Value value(std::string_view text) { return test::must(json::parse(text)); }
    static std::string verifier(std::string_view password) { return base64::encode(crypto::sha256(password)); }

    Answer post(std::string_view route, const json::Value& body, const Client& client = {"", 0})
    {
        const auto response =
            service.handle({.path = fmt::format("/api/{}", route), .token = client.token, .body = json::to_text(body)})
                .response;
        return {response.status, value(response.body)};
    }

    Answer try_sign_in(std::string_view email, std::string_view password = "right", std::string_view route = "signin")
    {
        const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
        return post(route, json::Object{{"email", email}, {"key", verifier(password)}, {"keys", keys}});
    }

    Client sign_in(std::string_view email) { return {std::string(try_sign_in(email).body["token"].text())}; }
    Client sign_up(std::string_view email)
    {
        return {std::string(try_sign_in(email, "right", "signup").body["token"].text())};
    }

    /// Syncs with these further members in the request, and gives the answer.
    json::Value sync(Client& client, std::string_view members = "")
    {
        auto request = value(fmt::format("{{{}}}", members));
        (*request.as_object())["Version"] = client.version;
        (*request.as_object())["Key"] = "kid";
        const auto answer = post("sync", request, client);
        EXPECT_EQ(answer.status, Status::Ok) << answer.error();
        client.version = answer.body["Version"];
        return answer.body;
    }

    /// Sends one change of the item "i", and gives the items that come back.
    json::Value send(Client& client, std::int64_t stamp, std::string_view members)
    {
        return sync(client, fmt::format(R"("Items":[{{"Id":"i","Updated":{},{}}}])", stamp, members))["Items"];
    }

    /// The data of an item as a new device of the account would get it; null when it is deleted or unknown.
    json::Value data(Client client, std::string_view id = "i")
    {
        client.version = 0;
        for (const auto answer = sync(client); const auto& change : *answer["Items"].as_array()) {
            if (change["Id"] == id)
                return change["Data"];
        }
        return nullptr;
    }

    test::TempFolder folder;
    ManualClock clock{from_unix_ms(1'800'000'000'000)};
    Service service{{.data = folder.path(), .public_url = "http://localhost:1"}, clock};
};

} // namespace tavix::server
