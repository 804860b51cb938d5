#pragma once
// BrivoApiModuleUserAttr: the player's attributes kept on the game server. Read one, several,
// all, the private or the public ones; set one or several; increase or decrease one.
//
// The module owns the typed copy UserAttributes (made with the module, the same object for the
// module's life). GetAll merges every reply's "data" into it (whatever the error code), then
// sets Initialized (true from the first merged reply on), then calls back with that object.
// A reply GetAll cannot read (no data record, an element of "data" that is no record) merges
// nothing, leaves Initialized as it was and calls no callback.
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/UserAttribute.h"
#include "backend/api/UserAttributeSetMulti.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class BrivoCommunicator;
class UserAttributes;

class BrivoApiModuleUserAttr : public std::enable_shared_from_this<BrivoApiModuleUserAttr> {
public:
    using GetRow = BrivoApiOperation<"attr.get",
        Fields<Field::Text<"key">, Field::TextWhenSet<"login">, Field::TextWhenSet<"provider">,
               Field::IntWhenSet<"userID">>,
        Reply<From::Text<"key">, From::Text<"login">, From::Text<"provider">, From::Int<"userID">,
              From::Raw<"val">>>;
    using SetRow = BrivoApiOperation<"attr.set", Fields<Field::Text<"key">, Field::Raw<"val">>,
                                     Reply<From::Text<"key">, From::Raw<"val">>>;
    using IncRow = BrivoApiOperation<"attr.inc", Fields<Field::Text<"key">, Field::Int<"val">>,
                                     Reply<From::Text<"key">, From::Int<"val">>>;
    using DecRow = BrivoApiOperation<"attr.dec", Fields<Field::Text<"key">, Field::Int<"val">>,
                                     Reply<From::Text<"key">, From::Int<"val">>>;
    using GetMultiRow = BrivoApiOperation<"attr.getMulti",
        Fields<Field::TextList<"keys">, Field::TextWhenSet<"login">, Field::TextWhenSet<"provider">,
               Field::TextWhenSet<"tag">, Field::IntWhenSet<"userID">, Field::TextWhenSet<"userName">>,
        // The reply's "userName" is read as an integer although the request sends text.
        Reply<From::List<"data", UserAttribute>, From::Text<"key">, From::Text<"login">, From::Text<"provider">,
              From::Text<"tag">, From::Int<"userID">, From::Int<"userName">>>;
    using SetMultiRow = BrivoApiOperation<"attr.setMulti", Fields<Field::Records<"data", UserAttributeSetMulti>>,
                                          Reply<From::List<"data", UserAttribute>, From::Text<"key">>>;
    using GetAllRow = BrivoApiOperation<"attr.getAll", Fields<>, Reply<From::List<"data", UserAttribute>>>;
    using GetPrivateRow = BrivoApiOperation<"attr.getPrivate", Fields<>, Reply<From::List<"data", UserAttribute>>>;
    using GetPublicRow = BrivoApiOperation<"attr.getPublic",
        Fields<Field::TextWhenSet<"login">, Field::TextWhenSet<"provider">, Field::IntWhenSet<"userID">,
               Field::TextWhenSet<"userName">>,
        Reply<From::List<"data", UserAttribute>>>;

    using GetCallback = GetRow::Callback;
    using SetCallback = SetRow::Callback;
    using IncCallback = IncRow::Callback;
    using DecCallback = DecRow::Callback;
    using GetMultiCallback = GetMultiRow::Callback;
    using SetMultiCallback = SetMultiRow::Callback;
    using GetAllCallback = std::function<void(const std::string& errorCode, std::shared_ptr<Brivo::UserAttributes> data)>;
    using GetPrivateCallback = GetPrivateRow::Callback;
    using GetPublicCallback = GetPublicRow::Callback;

    // The module's typed attribute copy.
    const std::shared_ptr<Brivo::UserAttributes>& UserAttributes() const { return _userAttributes; }
    // True once the first "attr.getAll" reply has been merged.
    bool Initialized() const { return _initialized; }

    bool Get(const BrivoApiText& key, const BrivoApiText& login, const BrivoApiText& provider, std::int32_t userID,
             GetCallback callback);
    // "val" goes out in its own kind: an int as an integer, a bool as a boolean, text as text.
    bool Set(const BrivoApiText& key, const BrivoValue& val, SetCallback callback);
    bool Inc(const BrivoApiText& key, std::int32_t val, IncCallback callback);
    bool Dec(const BrivoApiText& key, std::int32_t val, DecCallback callback);
    bool GetMulti(const std::vector<std::string>& keys, const BrivoApiText& login, const BrivoApiText& provider,
                  const BrivoApiText& tag, std::int32_t userID, const BrivoApiText& userName,
                  GetMultiCallback callback);
    bool SetMulti(const std::vector<UserAttributeSetMulti>& data, SetMultiCallback callback);
    bool GetAll(GetAllCallback callback);
    bool GetPrivate(GetPrivateCallback callback);
    bool GetPublic(const BrivoApiText& login, const BrivoApiText& provider, std::int32_t userID,
                   const BrivoApiText& userName, GetPublicCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleUserAttr(Private) {}

private:
    // Made by BrivoApi::Initialize; the attribute copy listens to `communicator`'s messages.
    static std::shared_ptr<BrivoApiModuleUserAttr> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnGetAllReply(const std::string& code, const BrivoObjectPtr& data, const GetAllCallback& callback);

    std::shared_ptr<Brivo::UserAttributes> _userAttributes;
    bool _initialized = false;
};

}  // namespace Corvel::Brivo
