/*
 * Declares only an empty TKnown class.
 */
#pragma once
class TKnown {
};
