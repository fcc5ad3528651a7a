// Terminal foundation services: one header that brings them all.
#pragma once
