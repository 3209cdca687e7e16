#pragma once
// The time step of the latest ZavexGameUpdate in seconds: the frame time of the camera's motion.
float ZGameLastStep();
