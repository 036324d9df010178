/** Runs in the page's world: the flag by which the page knows it runs inside the host. */
import { hostFlag } from "../../../../config/shared-constants.json";

Object.defineProperty(window, hostFlag, { value: true, enumerable: false, writable: false, configurable: false });
