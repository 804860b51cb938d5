#include "backend/record/SecretMask.h"

#include <algorithm>

namespace Corvel {

namespace {

void MaskEntries(const BrivoMap& from, BrivoMap& to) {
    to.Reserve(from.Count());
    for (const auto& [key, value] : from) {
        if (IsSecretKey(key) && !value.IsNull())
            to.Set(key, std::string(MASKED_SECRET));
        else
            to.Set(key, MaskSecrets(value));
    }
}

BrivoObjectPtr MaskRecord(const BrivoMap& record) {
    auto copy = BrivoObject::Create();
    MaskEntries(record, *copy);
    return copy;
}

}  // namespace

bool IsSecretKey(std::string_view key) {
    return std::find(SECRET_KEYS.begin(), SECRET_KEYS.end(), key) != SECRET_KEYS.end();
}

BrivoObjectPtr MaskSecrets(const BrivoObjectPtr& record) {
    if (!record) return nullptr;
    return MaskRecord(*record);
}

BrivoValue MaskSecrets(const BrivoValue& value) {
    switch (value.Kind()) {
        case BrivoValueKind::Record:
            return MaskRecord(**value.Get<BrivoObjectPtr>());
        case BrivoValueKind::Map: {
            auto copy = BrivoMap::Create();
            MaskEntries(**value.Get<BrivoMapPtr>(), *copy);
            return BrivoValue(copy);
        }
        case BrivoValueKind::List: {
            const BrivoList& list = **value.Get<BrivoListPtr>();
            auto copy = std::make_shared<BrivoList>();
            copy->reserve(list.size());
            for (const BrivoValue& element : list) copy->push_back(MaskSecrets(element));
            return copy;
        }
        case BrivoValueKind::RecordList: {
            const BrivoRecordList& list = **value.Get<BrivoRecordListPtr>();
            auto copy = std::make_shared<BrivoRecordList>();
            copy->reserve(list.size());
            for (const BrivoObjectPtr& element : list) copy->push_back(MaskSecrets(element));
            return copy;
        }
        case BrivoValueKind::Convertible: {
            const BrivoConvertablePtr& convertible = *value.Get<BrivoConvertablePtr>();
            BrivoObjectPtr converted = convertible->ConvertToBrivoObject();
            return MaskSecrets(converted);
        }
        default:
            return value;
    }
}

}  // namespace Corvel
