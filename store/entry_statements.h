#pragma once

#include <string>

namespace orvanta::store {

// Every statement the program runs on the entry table, in one place, so that the build's check
// of a collection runs exactly what the window will.
inline const std::u16string kAllEntries = u"Select * from data";
inline const std::u16string kListRefresh = u"Select 编号,标题,内容 from data";
// Its one parameter is "%" + keyword + "%", bound, never spliced into the text.
inline const std::u16string kTitleSearch = u"Select * from data where 标题 like :keyword";

}  // namespace orvanta::store
