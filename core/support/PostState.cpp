#include "core/support/PostState.h"

namespace {

constinit PostContext post;

}  // namespace

PostContext& Post()
{
    return post;
}
