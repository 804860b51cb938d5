#include "backend/api/BrivoApiModuleUserAttr.h"

#include "backend/api/UserAttributes.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleUserAttr> BrivoApiModuleUserAttr::Create(
    const std::shared_ptr<BrivoCommunicator>& communicator) {
    auto module = std::make_shared<BrivoApiModuleUserAttr>(Private{});
    module->_userAttributes = Brivo::UserAttributes::Create(communicator);
    return module;
}

bool BrivoApiModuleUserAttr::Get(const BrivoApiText& key, const BrivoApiText& login, const BrivoApiText& provider,
                                 std::int32_t userID, GetCallback callback) {
    return GetRow::Send(weak_from_this(), std::move(callback), key, login, provider, userID);
}

bool BrivoApiModuleUserAttr::Set(const BrivoApiText& key, const BrivoValue& val, SetCallback callback) {
    return SetRow::Send(weak_from_this(), std::move(callback), key, val);
}

bool BrivoApiModuleUserAttr::Inc(const BrivoApiText& key, std::int32_t val, IncCallback callback) {
    return IncRow::Send(weak_from_this(), std::move(callback), key, val);
}

bool BrivoApiModuleUserAttr::Dec(const BrivoApiText& key, std::int32_t val, DecCallback callback) {
    return DecRow::Send(weak_from_this(), std::move(callback), key, val);
}

bool BrivoApiModuleUserAttr::GetMulti(const std::vector<std::string>& keys, const BrivoApiText& login,
                                      const BrivoApiText& provider, const BrivoApiText& tag, std::int32_t userID,
                                      const BrivoApiText& userName, GetMultiCallback callback) {
    return GetMultiRow::Send(weak_from_this(), std::move(callback), keys, login, provider, tag, userID, userName);
}

bool BrivoApiModuleUserAttr::SetMulti(const std::vector<UserAttributeSetMulti>& data, SetMultiCallback callback) {
    return SetMultiRow::Send(weak_from_this(), std::move(callback), data);
}

bool BrivoApiModuleUserAttr::GetAll(GetAllCallback callback) {
    return GetAllRow::SendWith<BrivoApiModuleUserAttr>(
        weak_from_this(),
        [callback = std::move(callback)](BrivoApiModuleUserAttr& self, const std::string& code,
                                         const BrivoObjectPtr& data) { self.OnGetAllReply(code, data, callback); });
}

void BrivoApiModuleUserAttr::OnGetAllReply(const std::string& code, const BrivoObjectPtr& data,
                                           const GetAllCallback& callback) {
    // Read before anything changes: a reply that cannot be read merges nothing.
    auto list = From::List<"data", UserAttribute>::Read(From::Require(data));
    _userAttributes->Update(list);
    _initialized = true;
    if (callback) callback(code, _userAttributes);
}

bool BrivoApiModuleUserAttr::GetPrivate(GetPrivateCallback callback) {
    return GetPrivateRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleUserAttr::GetPublic(const BrivoApiText& login, const BrivoApiText& provider, std::int32_t userID,
                                       const BrivoApiText& userName, GetPublicCallback callback) {
    return GetPublicRow::Send(weak_from_this(), std::move(callback), login, provider, userID, userName);
}

}  // namespace Corvel::Brivo
