/*
 * Declares only an empty TPlayControl class.
 */
#pragma once
class TPlayControl {
};
