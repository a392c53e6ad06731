#include "DirectPlaySession.h"

DirectPlaySession::DirectPlaySession() = default;

DirectPlaySession::~DirectPlaySession() = default;
