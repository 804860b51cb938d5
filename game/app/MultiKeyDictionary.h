#pragma once
// MultiKeyDictionary: a map of maps, addressed by two keys. operator[] adds an empty inner map for
// a new outer key; ContainsKey asks for both keys without adding anything.

#include <map>

template <class K1, class K2, class V>
class MultiKeyDictionary : public std::map<K1, std::map<K2, V>> {
public:
    bool ContainsKey(const K1& key1, const K2& key2) const {
        auto outer = this->find(key1);
        return outer != this->end() && outer->second.count(key2) > 0;
    }
};
