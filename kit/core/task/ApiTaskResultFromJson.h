#pragma once

#include <memory>
#include <utility>

#include "core/task/ApiTaskJsonResult.h"
#include "core/task/JsonFieldParsers.h"

namespace pellora {

// A record parsed from the answer by T::fromJsonObject.
template <typename T>
class ApiTaskResultFromJson : public ApiTaskJsonResult<T, FromJsonObject<T>> {
public:
    explicit ApiTaskResultFromJson(std::weak_ptr<INimbCallback<T>> callback)
        : ApiTaskJsonResult<T, FromJsonObject<T>>(std::move(callback), FromJsonObject<T>()) {}
};

// A container of records read from the answer by the list tag Tag.
template <typename Tag, typename V>
class ApiTaskResultFromJsons : public ApiTaskJsonResult<V, FromJsonObjects<Tag, V>> {
public:
    explicit ApiTaskResultFromJsons(std::weak_ptr<INimbCallback<V>> callback)
        : ApiTaskJsonResult<V, FromJsonObjects<Tag, V>>(std::move(callback), FromJsonObjects<Tag, V>()) {}
};

// A record parsed by T::fromJsonObject(answer, argument).
template <typename T, typename A>
class ApiTaskResultFromJsonArg : public ApiTaskJsonResult<T, FromJsonObjectArg<T, A>> {
public:
    ApiTaskResultFromJsonArg(std::weak_ptr<INimbCallback<T>> callback, A argument)
        : ApiTaskJsonResult<T, FromJsonObjectArg<T, A>>(std::move(callback),
                                                        FromJsonObjectArg<T, A>(std::move(argument))) {}
};

}  // namespace pellora
